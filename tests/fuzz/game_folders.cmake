# The folders of the game whose sources the fuzz harnesses are built over; read by the
# harnesses' own project and by the game's build, which builds them again when one changes.
set(FUZZ_GAME_FOLDERS app scene assets world characters editor sound input climb replay check towerfile)
