#pragma once

// A program that uses newCallCount gets, with it, every form of operator new replaced by
// one that counts its calls: how a test or a benchmark tells how many allocations of the
// game's own a stretch of frames made (the C libraries below it allocate with malloc and
// are not counted).
long long newCallCount();
