#include "quillet_font.h"

#include <stddef.h>

/* Index entries read at once during a linear search. */
#define QF_ENTRY_CHUNK 32u

static uint32_t qf_u32(const uint8_t* bytes) {
    return (uint32_t)bytes[0] | ((uint32_t)bytes[1] << 8) | ((uint32_t)bytes[2] << 16) |
           ((uint32_t)bytes[3] << 24);
}

/* Shifted as unsigned: a byte of 0x80 or more shifted by 8 overflows a 16-bit int. */
static uint16_t qf_u16(const uint8_t* bytes) {
    return (uint16_t)((unsigned)bytes[0] | ((unsigned)bytes[1] << 8));
}

/* Reads only what lies inside the source; the callback is never asked for more. */
static qf_status qf_read(const qf_source* source, uint32_t offset, uint8_t* buffer, uint32_t length) {
    if (offset > source->size || length > source->size - offset) {
        return QF_ERR_TRUNCATED;
    }
    if (length == 0) {
        return QF_OK;
    }
    return source->read(source->context, offset, buffer, length) == 0 ? QF_OK : QF_ERR_READ;
}

static int qf_source_usable(const qf_source* source) {
    return source != NULL && source->read != NULL;
}

qf_status qf_library_open(qf_library* library, const qf_source* source) {
    uint8_t header[28];
    uint32_t width;
    uint32_t height;
    uint32_t bytes_per_row;
    uint32_t glyph_size;
    qf_status status;
    if (library == NULL || !qf_source_usable(source)) {
        return QF_ERR_ARGUMENT;
    }
    if (source->size < QF_LIBRARY_HEADER_SIZE) {
        return QF_ERR_FORMAT;
    }
    /* 'U', 'N', two zero bytes, then width, height, x offset, y offset, bytes per row, glyph size. */
    status = qf_read(source, 0, header, sizeof header);
    if (status != QF_OK) {
        return status;
    }
    if (header[0] != 0x55 || header[1] != 0x4E) {
        return QF_ERR_FORMAT;
    }
    width = qf_u32(header + 4);
    height = qf_u32(header + 8);
    bytes_per_row = qf_u32(header + 20);
    glyph_size = qf_u32(header + 24);
    if (width > 255 || height > 255 || bytes_per_row != (width + 7) / 8 ||
        glyph_size != height * bytes_per_row) {
        return QF_ERR_FORMAT;
    }
    library->source = *source;
    library->width = (int32_t)width;
    library->height = (int32_t)height;
    library->bytes_per_row = bytes_per_row;
    library->glyph_size = glyph_size;
    return QF_OK;
}

qf_status qf_library_glyph(const qf_library* library, uint16_t code, uint8_t* buffer, uint32_t buffer_size) {
    if (library == NULL || (buffer == NULL && library->glyph_size > 0)) {
        return QF_ERR_ARGUMENT;
    }
    if (buffer_size < library->glyph_size) {
        return QF_ERR_BUFFER;
    }
    /* At most 140 + 65535 * 8160 bytes: no overflow in 32 bits. */
    return qf_read(&library->source, QF_LIBRARY_HEADER_SIZE + (uint32_t)code * library->glyph_size, buffer,
                   library->glyph_size);
}

qf_status qf_bin_open(qf_bin* bin, const qf_source* source, qf_bin_order order) {
    uint8_t header[QF_BIN_HEADER_SIZE];
    uint32_t width;
    uint32_t height;
    uint32_t glyph_size;
    uint32_t count;
    uint32_t rest;
    qf_status status;
    if (bin == NULL || !qf_source_usable(source)) {
        return QF_ERR_ARGUMENT;
    }
    if (source->size < QF_BIN_HEADER_SIZE) {
        return QF_ERR_TRUNCATED;
    }
    status = qf_read(source, 0, header, sizeof header);
    if (status != QF_OK) {
        return status;
    }
    if (header[0] != 'P' || header[1] != 'A') {
        return QF_ERR_FORMAT;
    }
    if (header[2] == 'U' && header[3] == 'N') {
        bin->index = QF_INDEX_UNICODE;
    } else if (header[2] == 'G' && header[3] == 'B') {
        bin->index = QF_INDEX_GB2312;
    } else {
        return QF_ERR_FORMAT;
    }
    width = qf_u32(header + 4);
    height = qf_u32(header + 8);
    glyph_size = qf_u32(header + 12);
    count = qf_u32(header + 16);
    /* Quillet takes the size from a library (at most 255 x 255) and writes the glyphs by rows or by
     * columns and pages, which gives one of two sizes. */
    if (width > 255 || height > 255 || count > 0x7FFFFFFFu ||
        (glyph_size != height * ((width + 7) / 8) && glyph_size != width * ((height + 7) / 8))) {
        return QF_ERR_FORMAT;
    }
    rest = source->size - QF_BIN_HEADER_SIZE;
    if (count > rest / 2) {
        return QF_ERR_TRUNCATED;
    }
    rest -= count * 2;
    if (glyph_size > 0 && count > rest / glyph_size) {
        return QF_ERR_TRUNCATED;
    }
    if (rest != count * glyph_size) {
        return QF_ERR_FORMAT;
    }
    bin->source = *source;
    bin->order = order;
    bin->width = (int32_t)width;
    bin->height = (int32_t)height;
    bin->glyph_size = glyph_size;
    bin->count = count;
    bin->records_at = QF_BIN_HEADER_SIZE + count * 2;
    return QF_OK;
}

qf_status qf_bin_open_raw(qf_bin* bin, const qf_source* source, int32_t width, int32_t height,
                          uint32_t glyph_size) {
    if (bin == NULL || !qf_source_usable(source) || width < 0 || height < 0 || glyph_size == 0) {
        return QF_ERR_ARGUMENT;
    }
    if (source->size % glyph_size != 0) {
        return QF_ERR_TRUNCATED;
    }
    bin->source = *source;
    bin->index = QF_INDEX_NONE;
    bin->order = QF_BIN_UNSORTED;
    bin->width = width;
    bin->height = height;
    bin->glyph_size = glyph_size;
    bin->count = source->size / glyph_size;
    bin->records_at = 0;
    return QF_OK;
}

static qf_status qf_entry(const qf_bin* bin, uint32_t position, uint16_t* entry) {
    uint8_t bytes[2];
    qf_status status = qf_read(&bin->source, QF_BIN_HEADER_SIZE + position * 2, bytes, 2);
    *entry = qf_u16(bytes);
    return status;
}

/* The entry a BIN's index holds for a code as the caller gives it. A GB2312 index stores a code with its
 * bytes in file order, lead byte first (the value has it low); the caller gives it lead byte high, as a
 * string's bytes build it. Everything else is stored as given. The search compares stored entries, so a
 * file sorted by them stays sorted for it. */
static uint16_t qf_stored_entry(const qf_bin* bin, uint16_t code) {
    const unsigned lead = (unsigned)code >> 8;
    const unsigned trail = (unsigned)code & 0xFFu;
    if (bin->index == QF_INDEX_GB2312 && lead >= 0xA1u && lead <= 0xF7u && trail >= 0xA1u && trail <= 0xFEu) {
        return (uint16_t)((trail << 8) | lead);
    }
    return code;
}

qf_status qf_bin_find(const qf_bin* bin, uint16_t code, uint32_t* position) {
    uint8_t chunk[QF_ENTRY_CHUNK * 2];
    uint32_t first;
    uint16_t entry = 0;
    uint16_t wanted;
    qf_status status;
    if (bin == NULL || position == NULL) {
        return QF_ERR_ARGUMENT;
    }
    if (bin->index == QF_INDEX_NONE) {
        return QF_ERR_NOT_FOUND;
    }
    wanted = qf_stored_entry(bin, code);
    if (bin->order == QF_BIN_SORTED) {
        /* The first entry not below the code. */
        uint32_t low = 0;
        uint32_t high = bin->count;
        while (low < high) {
            uint32_t middle = low + (high - low) / 2;
            status = qf_entry(bin, middle, &entry);
            if (status != QF_OK) {
                return status;
            }
            if (entry < wanted) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        if (low < bin->count) {
            status = qf_entry(bin, low, &entry);
            if (status != QF_OK) {
                return status;
            }
            if (entry == wanted) {
                *position = low;
                return QF_OK;
            }
        }
        return QF_ERR_NOT_FOUND;
    }
    for (first = 0; first < bin->count; first += QF_ENTRY_CHUNK) {
        uint32_t n = bin->count - first < QF_ENTRY_CHUNK ? bin->count - first : QF_ENTRY_CHUNK;
        uint32_t i;
        status = qf_read(&bin->source, QF_BIN_HEADER_SIZE + first * 2, chunk, n * 2);
        if (status != QF_OK) {
            return status;
        }
        for (i = 0; i < n; ++i) {
            if (qf_u16(chunk + i * 2) == wanted) {
                *position = first + i;
                return QF_OK;
            }
        }
    }
    return QF_ERR_NOT_FOUND;
}

qf_status qf_bin_glyph_at(const qf_bin* bin, uint32_t position, uint8_t* buffer, uint32_t buffer_size) {
    if (bin == NULL || (buffer == NULL && bin->glyph_size > 0)) {
        return QF_ERR_ARGUMENT;
    }
    if (position >= bin->count) {
        return QF_ERR_NOT_FOUND;
    }
    if (buffer_size < bin->glyph_size) {
        return QF_ERR_BUFFER;
    }
    /* The open checked that every record lies inside the source. */
    return qf_read(&bin->source, bin->records_at + position * bin->glyph_size, buffer, bin->glyph_size);
}

qf_status qf_bin_glyph(const qf_bin* bin, uint16_t code, uint8_t* buffer, uint32_t buffer_size) {
    uint32_t position = 0;
    qf_status status = qf_bin_find(bin, code, &position);
    if (status != QF_OK) {
        return status;
    }
    return qf_bin_glyph_at(bin, position, buffer, buffer_size);
}

int qf_pixel(const uint8_t* glyph, uint32_t glyph_size, int32_t width, int32_t height, qf_scan scan,
             qf_bit_order order, int32_t x, int32_t y) {
    uint32_t at;
    uint32_t n;
    uint32_t bit;
    if (glyph == NULL || x < 0 || y < 0 || x >= width || y >= height) {
        return -1;
    }
    switch (scan) {
    case QF_SCAN_ROWS:
        at = (uint32_t)y * (((uint32_t)width + 7) / 8) + (uint32_t)x / 8;
        n = (uint32_t)x % 8;
        break;
    case QF_SCAN_COLUMNS:
        at = (uint32_t)x * (((uint32_t)height + 7) / 8) + (uint32_t)y / 8;
        n = (uint32_t)y % 8;
        break;
    case QF_SCAN_PAGES:
        at = ((uint32_t)y / 8) * (uint32_t)width + (uint32_t)x;
        n = (uint32_t)y % 8;
        break;
    default:
        return -1;
    }
    if (at >= glyph_size) {
        return -1;
    }
    bit = order == QF_MSB_FIRST ? 7 - n : n;
    return ((unsigned)glyph[at] >> bit) & 1u;
}
