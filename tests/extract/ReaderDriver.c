/* Runs the reference reader over a file held in memory and prints what it returns, one line per glyph:
 * the bytes in hex, or "!" and the status. The read callback stops the program when asked for a byte
 * outside the file, so a reader that overreaches fails loudly.
 *
 *   reader-driver lib FILE              every code unit's record
 *   reader-driver bin|sorted FILE CODE  each code's glyph (codes in hex)
 *   reader-driver raw FILE W H SIZE     every glyph of a BIN without index
 *   reader-driver cuts MODE FILE ...    the open status for every shorter length of the file
 */
#include "quillet_font.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef struct {
    const uint8_t* bytes;
    uint32_t size;
} memory;

static int read_memory(void* context, uint32_t offset, uint8_t* buffer, uint32_t length) {
    const memory* m = (const memory*)context;
    if (offset > m->size || length > m->size - offset) {
        printf("read past the end: %lu + %lu > %lu\n", (unsigned long)offset, (unsigned long)length,
               (unsigned long)m->size);
        exit(3);
    }
    memcpy(buffer, m->bytes + offset, length);
    return 0;
}

static void print_result(qf_status status, const uint8_t* glyph, uint32_t size) {
    uint32_t i;
    if (status != QF_OK) {
        printf("!%d\n", (int)status);
        return;
    }
    for (i = 0; i < size; ++i) {
        printf("%02x", glyph[i]);
    }
    printf("\n");
}

static qf_status open_as(const char* mode, char** argv, const qf_source* source, qf_library* library,
                         qf_bin* bin) {
    if (strcmp(mode, "lib") == 0) {
        return qf_library_open(library, source);
    }
    if (strcmp(mode, "raw") == 0) {
        return qf_bin_open_raw(bin, source, atoi(argv[0]), atoi(argv[1]), (uint32_t)atoi(argv[2]));
    }
    return qf_bin_open(bin, source, strcmp(mode, "sorted") == 0 ? QF_BIN_SORTED : QF_BIN_UNSORTED);
}

int main(int argc, char** argv) {
    static uint8_t glyph[65536];
    FILE* file;
    long size;
    memory m;
    qf_source source;
    qf_library library;
    qf_bin bin;
    qf_status status;
    int cuts = argc > 1 && strcmp(argv[1], "cuts") == 0;
    const char* mode = argv[1 + cuts];
    int i;
    if (argc < 3 + cuts) {
        return 2;
    }
    file = fopen(argv[2 + cuts], "rb");
    if (file == NULL || fseek(file, 0, SEEK_END) != 0 || (size = ftell(file)) < 0) {
        return 2;
    }
    rewind(file);
    m.bytes = (const uint8_t*)malloc((size_t)size + 1);
    if (m.bytes == NULL || fread((void*)m.bytes, 1, (size_t)size, file) != (size_t)size) {
        return 2;
    }
    fclose(file);
    m.size = (uint32_t)size;
    source.read = read_memory;
    source.context = &m;
    source.size = m.size;
    if (cuts) {
        uint32_t full = m.size;
        for (m.size = 0; m.size < full; ++m.size) {
            source.size = m.size;
            printf("%d\n", (int)open_as(mode, argv + 4, &source, &library, &bin));
        }
        return 0;
    }
    status = open_as(mode, argv + 3, &source, &library, &bin);
    printf("open %d\n", (int)status);
    if (status != QF_OK) {
        return 0;
    }
    if (strcmp(mode, "lib") == 0) {
        for (i = 0; i < 65536; ++i) {
            print_result(qf_library_glyph(&library, (uint16_t)i, glyph, sizeof glyph), glyph,
                         library.glyph_size);
        }
    } else if (strcmp(mode, "raw") == 0) {
        uint32_t p;
        for (p = 0; p <= bin.count; ++p) {
            print_result(qf_bin_glyph_at(&bin, p, glyph, sizeof glyph), glyph, bin.glyph_size);
        }
    } else {
        printf("count %lu size %lu index %d\n", (unsigned long)bin.count, (unsigned long)bin.glyph_size,
               (int)bin.index);
        for (i = 3; i < argc; ++i) {
            print_result(qf_bin_glyph(&bin, (uint16_t)strtoul(argv[i], NULL, 16), glyph, sizeof glyph), glyph,
                         bin.glyph_size);
        }
    }
    return 0;
}
