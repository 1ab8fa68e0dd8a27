/* Reading Quillet's files on a small target: the standard font library and the extraction BIN.
 *
 * Plain C99, no allocation, no stdio: every byte comes through a read callback, so the files can sit in
 * memory, in memory-mapped flash or behind an SPI flash driver. The reader never asks for a byte at or
 * past the source's size, and refuses a file that ends before what its header promises.
 *
 * The byte layouts are in docs/format.md. A BIN does not record how its glyphs are laid out (rows,
 * columns or pages, bit order, ink): the firmware must know the options it was written with. qf_pixel
 * reads one pixel of a glyph in any of those layouts.
 *
 * A GB2312 code is given lead byte high, as firmware builds it from a string's bytes and as the C table of
 * `quillet extract --c-index gb2312` keys its glyphs: U+5B57, the bytes D7 D6, is 0xD7D6; ASCII is its
 * one byte.
 * A BIN's GB2312 index stores the bytes in file order (D7 then D6, the little-endian value 0xD6D7); the
 * reader turns the code round itself, so the caller never passes the stored value.
 *
 * Every shift of a byte is done on an unsigned type, so targets with a 16-bit int (AVR, MSP430, 8051) read
 * the same as 32-bit ones. The reader calls the source through a function pointer: SDCC for the 8051
 * needs --stack-auto (or the callback declared __reentrant) for a function called that way.
 */
#ifndef QUILLET_FONT_H
#define QUILLET_FONT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Copies `length` bytes from `offset` of the source into `buffer`; returns 0 when all of them were
 * delivered, anything else on failure. */
typedef int (*qf_read_fn)(void* context, uint32_t offset, uint8_t* buffer, uint32_t length);

typedef struct {
    qf_read_fn read;
    void* context;
    uint32_t size; /* bytes the source holds */
} qf_source;

typedef enum {
    QF_OK = 0,
    QF_ERR_ARGUMENT,  /* a null pointer or an impossible geometry */
    QF_ERR_READ,      /* the callback failed */
    QF_ERR_FORMAT,    /* not a library, or not a BIN header */
    QF_ERR_TRUNCATED, /* the file ends before the bytes asked for or promised */
    QF_ERR_NOT_FOUND, /* no glyph for that code or position */
    QF_ERR_BUFFER     /* the caller's buffer is smaller than a glyph */
} qf_status;

/* The header size of a library and the offset of its first glyph record. */
#define QF_LIBRARY_HEADER_SIZE 140u
/* The header size of a BIN with an index. */
#define QF_BIN_HEADER_SIZE 20u

typedef struct {
    qf_source source;
    int32_t width;
    int32_t height;
    uint32_t bytes_per_row; /* (width + 7) / 8 */
    uint32_t glyph_size;    /* height * bytes_per_row */
} qf_library;

/* Accepts the library as Quillet does: 'U', 'N' first, width and height in 0..255, and the stored row and
 * glyph sizes exactly what they give. The file's length is checked glyph by glyph. */
qf_status qf_library_open(qf_library* library, const qf_source* source);

/* The record of one UTF-16 code unit: height rows of bytes_per_row bytes, leftmost pixel in bit 7.
 * QF_ERR_TRUNCATED when the file ends before the record does. */
qf_status qf_library_glyph(const qf_library* library, uint16_t code, uint8_t* buffer, uint32_t buffer_size);

typedef enum { QF_INDEX_NONE = 0, QF_INDEX_UNICODE = 1, QF_INDEX_GB2312 = 2 } qf_index;
/* Whether the BIN was written sorted by its index entries (quillet extract --sorted). */
typedef enum { QF_BIN_UNSORTED = 0, QF_BIN_SORTED = 1 } qf_bin_order;

typedef struct {
    qf_source source;
    qf_index index;
    qf_bin_order order;
    int32_t width; /* 0 when the file has no header and the caller did not say */
    int32_t height;
    uint32_t glyph_size; /* bytes of one laid-out glyph */
    uint32_t count;
    uint32_t records_at; /* offset of the first glyph */
} qf_bin;

/* A BIN with its header ("PA" then "UN" or "GB") and index. Refused (QF_ERR_FORMAT) when the tag, the
 * size (up to 255 x 255) or the glyph size (that of rows, or of columns and pages) is not what Quillet
 * writes, (QF_ERR_TRUNCATED) when the file is shorter than the header, the index and the records it
 * announces, and (QF_ERR_FORMAT) when it is longer: a count that disagrees with the length is a damaged
 * or foreign file. */
qf_status qf_bin_open(qf_bin* bin, const qf_source* source, qf_bin_order order);

/* A BIN written without an index: glyphs only, glyph_size bytes each, as many as the source holds (its
 * size must be a whole number of glyphs). Glyphs are found by position. */
qf_status qf_bin_open_raw(qf_bin* bin, const qf_source* source, int32_t width, int32_t height,
                          uint32_t glyph_size);

/* The position of the glyph of `code`: for a UNICODE index a UTF-16 code unit; for a GB2312 index the
 * GB2312 code lead byte high (0xD7D6 for the bytes D7 D6), ASCII as its one byte, and the code unit of
 * any other character GB2312 lacks. A code whose high byte is 0xA1..0xF7 and low byte 0xA1..0xFE is always
 * a GB2312 code there, so a character GB2312 lacks with a code unit of that shape (a Hangul syllable, a
 * private-use character) is not found by its code unit in a GB2312 index, whose entry for it reads as a
 * GB2312 code: give such characters a Unicode index.
 * Linear search, or by halves when opened QF_BIN_SORTED. */
qf_status qf_bin_find(const qf_bin* bin, uint16_t code, uint32_t* position);

/* The glyph at a position (0 .. count - 1). */
qf_status qf_bin_glyph_at(const qf_bin* bin, uint32_t position, uint8_t* buffer, uint32_t buffer_size);

/* qf_bin_find, then qf_bin_glyph_at. */
qf_status qf_bin_glyph(const qf_bin* bin, uint16_t code, uint8_t* buffer, uint32_t buffer_size);

typedef enum { QF_SCAN_ROWS = 0, QF_SCAN_COLUMNS = 1, QF_SCAN_PAGES = 2 } qf_scan;
/* Where the first pixel of a byte (leftmost for rows, topmost for columns and pages) sits. */
typedef enum { QF_MSB_FIRST = 0, QF_LSB_FIRST = 1 } qf_bit_order;

/* The bit of pixel (x, y) of a laid-out glyph of glyph_size bytes (bin->glyph_size for a glyph of a
 * BIN): 1 or 0 as stored (with inverted ink, 0 is ink), or -1 outside the glyph, and -1 where the width
 * and height given would put the pixel past glyph_size bytes: no byte beyond the glyph is read. */
int qf_pixel(const uint8_t* glyph, uint32_t glyph_size, int32_t width, int32_t height, qf_scan scan,
             qf_bit_order order, int32_t x, int32_t y);

#ifdef __cplusplus
}
#endif

#endif
