/* Draws a line of mixed Chinese and Latin text with a font Quillet exported for u8g2, on a display that
   exists only in memory, and saves the display as a PNG image:

       quillet extract LIB.bin --text "你好, World! 温度:25°C" --u8g2 hello_font.c --u8g2-name hello_font
       cc -I U8G2/csrc hello.c hello_font.c (u8g2 files, see build.sh) -lz -o hello
       ./hello hello.png

   build.sh beside this file does all three. On a real board the same three calls draw the text:
   u8g2_SetFont(), u8g2_DrawUTF8() and u8g2_SendBuffer(). */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include "u8g2.h"

extern const uint8_t hello_font[];

enum { kWidth = 200, kHeight = 24, kScale = 3 };

static const u8x8_display_info_t kDisplay = {
    .chip_enable_level = 0,
    .chip_disable_level = 1,
    .sck_clock_hz = 1000000UL,
    .tile_width = kWidth / 8,
    .tile_height = kHeight / 8,
    .pixel_width = kWidth,
    .pixel_height = kHeight,
};

static uint8_t memory_display(u8x8_t* u8x8, uint8_t msg, uint8_t arg_int, void* arg_ptr) {
    (void)arg_int;
    (void)arg_ptr;
    if (msg == U8X8_MSG_DISPLAY_SETUP_MEMORY) {
        u8x8_d_helper_display_setup_memory(u8x8, &kDisplay);
    }
    return 1;
}

static void put_u32(unsigned char* at, unsigned long value) {
    at[0] = (unsigned char)(value >> 24);
    at[1] = (unsigned char)(value >> 16);
    at[2] = (unsigned char)(value >> 8);
    at[3] = (unsigned char)value;
}

static int write_chunk(FILE* file, const char* type, const unsigned char* data, unsigned long size) {
    unsigned char head[8];
    unsigned char tail[4];
    unsigned long crc = crc32(0L, (const Bytef*)type, 4);
    put_u32(head, size);
    memcpy(head + 4, type, 4);
    if (size > 0) {
        crc = crc32(crc, data, (uInt)size);
    }
    put_u32(tail, crc);
    return fwrite(head, 1, 8, file) == 8 && (size == 0 || fwrite(data, 1, size, file) == size) &&
           fwrite(tail, 1, 4, file) == 4;
}

/* A grey-scale PNG of the frame buffer, every pixel kScale x kScale, ink dark on a light display. */
static int write_png(const char* path, const uint8_t* buffer) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    enum { W = kWidth * kScale, H = kHeight * kScale };
    static unsigned char raw[H * (W + 1)];
    static unsigned char packed[H * (W + 1) + 1024];
    unsigned char header[13];
    uLongf packed_size = sizeof packed;
    FILE* file;
    int ok;
    for (int y = 0; y < H; ++y) {
        unsigned char* row = raw + y * (W + 1);
        row[0] = 0; /* no filter */
        for (int x = 0; x < W; ++x) {
            const int px = x / kScale;
            const int py = y / kScale;
            const int ink = (buffer[(py / 8) * kWidth + px] >> (py % 8)) & 1;
            row[1 + x] = ink ? 0x20 : 0xE8;
        }
    }
    if (compress2(packed, &packed_size, raw, sizeof raw, 9) != Z_OK) {
        return 0;
    }
    put_u32(header, W);
    put_u32(header + 4, H);
    header[8] = 8;  /* bits per sample */
    header[9] = 0;  /* grey */
    header[10] = 0; /* deflate */
    header[11] = 0; /* adaptive filters */
    header[12] = 0; /* not interlaced */
    file = fopen(path, "wb");
    if (file == NULL) {
        return 0;
    }
    ok = fwrite(signature, 1, 8, file) == 8 && write_chunk(file, "IHDR", header, 13) &&
         write_chunk(file, "IDAT", packed, packed_size) && write_chunk(file, "IEND", NULL, 0);
    return fclose(file) == 0 && ok;
}

int main(int argc, char** argv) {
    static uint8_t buffer[kWidth * kHeight / 8];
    u8g2_t u8g2;
    if (argc != 2) {
        fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
        return 2;
    }
    u8g2_SetupDisplay(&u8g2, memory_display, u8x8_cad_empty, u8x8_byte_empty, u8x8_dummy_cb);
    u8g2_SetupBuffer(&u8g2, buffer, kHeight / 8, u8g2_ll_hvline_vertical_top_lsb, U8G2_R0);
    u8g2_ClearBuffer(&u8g2);
    u8g2_SetFont(&u8g2, hello_font);
    u8g2_SetFontPosTop(&u8g2);
    u8g2_DrawUTF8(&u8g2, 4, 4, "你好, World! 温度:25°C");
    if (!write_png(argv[1], u8g2_GetBufferPtr(&u8g2))) {
        fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
