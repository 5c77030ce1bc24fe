/*
 * Writes a tower file as a zip archive. writeTowerArchive opens a deflate-compressed zip under a
 * scratch name in the destination's folder. It adds the manifest first as manifest.txt, then each
 * part through addPart, and closes the archive. Only after that does it rename the archive onto
 * path. On any failure it removes the scratch file, leaves path untouched and puts a one-line
 * reason in why.
 */
#include "towerfile/tower_file_writer.h"

#include "towerfile/tower_file_rules.h"

#include <archive.h>
#include <archive_entry.h>

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <memory>

namespace {
constexpr mode_t PartMode = 0644;

struct WriterCloser {
    void operator()(archive* writer) const { archive_write_free(writer); }
};
struct EntryFreer {
    void operator()(archive_entry* entry) const { archive_entry_free(entry); }
};

// Every entry is a plain file with the same time stamp. An empty part skips the data write, and a
// short write counts as failure.
bool addPart(archive* writer, const TowerFilePart& part, std::time_t now)
{
    const std::unique_ptr<archive_entry, EntryFreer> entry(archive_entry_new());
    archive_entry_set_pathname(entry.get(), part.name.c_str());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), PartMode);
    archive_entry_set_size(entry.get(), static_cast<la_int64_t>(part.bytes.size()));
    archive_entry_set_mtime(entry.get(), now, 0);
    if (archive_write_header(writer, entry.get()) != ARCHIVE_OK)
        return false;
    return part.bytes.empty() ||
           archive_write_data(writer, part.bytes.data(), part.bytes.size()) == static_cast<la_ssize_t>(part.bytes.size());
}
}

bool writeTowerArchive(const std::string& path, const std::string& manifest, const std::vector<TowerFilePart>& parts,
                       std::string& why)
{
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    // Example: /home/p/Skyline.vtower from process 4242 is first written as
    // /home/p/.Skyline.vtower.part-4242. The dot hides it, the process number keeps two writers
    // apart, and the shared folder lets the rename replace the target in one step.
    const std::string scratch = folder + "." + path.substr(slash + 1) + ".part-" + std::to_string(getpid());
    const std::unique_ptr<archive, WriterCloser> writer(archive_write_new());
    bool written = writer && archive_write_set_format_zip(writer.get()) == ARCHIVE_OK &&
                   archive_write_zip_set_compression_deflate(writer.get()) == ARCHIVE_OK &&
                   archive_write_open_filename(writer.get(), scratch.c_str()) == ARCHIVE_OK;
    const std::time_t now = std::time(nullptr);
    if (written)
        written = addPart(writer.get(), TowerFilePart{ManifestName, manifest}, now);
    for (size_t i = 0; written && i < parts.size(); ++i)
        written = addPart(writer.get(), parts[i], now);
    if (written)
        written = archive_write_close(writer.get()) == ARCHIVE_OK;
    if (!written) {
        // The library's own message when there is one. With no writer, its allocation itself
        // failed.
        const char* reason = writer ? archive_error_string(writer.get()) : nullptr;
        why = "cannot write " + path + " (" + (reason != nullptr ? reason : "no memory") + ")";
        std::remove(scratch.c_str());
        return false;
    }
    if (std::rename(scratch.c_str(), path.c_str()) != 0) {
        why = "cannot write " + path + " (the finished file could not take its name)";
        std::remove(scratch.c_str());
        return false;
    }
    return true;
}
