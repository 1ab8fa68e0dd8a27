# The fuzz targets, as name and source. The libFuzzer build (fuzz/CMakeLists.txt) and the replay of the
# committed corpora in the tests (fuzz/replay) both build every one of them; the corpus of a target is
# fuzz/corpus/<name>.
set(QUILLET_FUZZ_TARGETS
    library_reader LibraryReaderFuzz.cpp
    extraction ExtractionFuzz.cpp
    hex_text HexTextFuzz.cpp
    glyph_drawing GlyphDrawingFuzz.cpp
    cp936 CodePage936Fuzz.cpp
    arguments ArgumentsFuzz.cpp
    base_table BaseTableFuzz.cpp
    unifont_hex UnifontHexFuzz.cpp
    reference_reader ReferenceReaderFuzz.cpp
)
set(QUILLET_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})

# Calls `command(name source)` for every target.
macro(quillet_for_each_fuzz_target command)
    set(_fuzz_list ${QUILLET_FUZZ_TARGETS})
    while(_fuzz_list)
        list(POP_FRONT _fuzz_list _fuzz_name _fuzz_source)
        cmake_language(CALL ${command} ${_fuzz_name} ${QUILLET_FUZZ_DIR}/${_fuzz_source})
    endwhile()
endmacro()
