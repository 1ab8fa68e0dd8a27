/* Draws "你好, World! 温度:25°C" with an LVGL font Quillet exported (hello_font, compiled in) through
   LVGL 9 into a memory display, and writes the display as a PNG, each pixel three times as large.

     hello OUT.png

   Not part of Quillet: an example of using its LVGL output, built by make-png.sh. */

#include "lvgl.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

extern const lv_font_t hello_font;

#define WIDTH 400
#define HEIGHT 64
#define MARGIN 4
#define SCALE 3

static uint8_t g_grey[WIDTH * HEIGHT];

static void flush(lv_display_t* display, const lv_area_t* area, uint8_t* pixels) {
    const int32_t w = lv_area_get_width(area);
    for (int32_t y = area->y1; y <= area->y2; ++y) {
        for (int32_t x = area->x1; x <= area->x2; ++x) {
            /* XRGB8888: blue, green, red, unused. */
            g_grey[y * WIDTH + x] = pixels[((y - area->y1) * w + (x - area->x1)) * 4 + 1];
        }
    }
    lv_display_flush_ready(display);
}

/* A PNG of 8-bit grey, its image data in stored (uncompressed) deflate blocks: no library needed. */
static uint32_t crc(uint32_t c, const uint8_t* bytes, size_t n) {
    c = ~c;
    for (size_t i = 0; i < n; ++i) {
        c ^= bytes[i];
        for (int k = 0; k < 8; ++k) {
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
    }
    return ~c;
}

static void put32(uint8_t* at, uint32_t v) {
    at[0] = (uint8_t)(v >> 24);
    at[1] = (uint8_t)(v >> 16);
    at[2] = (uint8_t)(v >> 8);
    at[3] = (uint8_t)v;
}

static void chunk(FILE* out, const char* type, const uint8_t* data, size_t n) {
    uint8_t head[8];
    put32(head, (uint32_t)n);
    memcpy(head + 4, type, 4);
    uint8_t tail[4];
    put32(tail, crc(crc(0, head + 4, 4), data, n));
    fwrite(head, 1, 8, out);
    fwrite(data, 1, n, out);
    fwrite(tail, 1, 4, out);
}

static int writePng(const char* path, const uint8_t* grey, int w, int h) {
    const size_t rawSize = (size_t)(w + 1) * (size_t)h;
    uint8_t* raw = malloc(rawSize);
    for (int y = 0; y < h; ++y) {
        raw[(size_t)y * (w + 1)] = 0; /* no filter */
        memcpy(raw + (size_t)y * (w + 1) + 1, grey + (size_t)y * w, (size_t)w);
    }
    const size_t blocks = rawSize / 65535 + 1;
    uint8_t* z = malloc(2 + rawSize + blocks * 5 + 4);
    size_t n = 0;
    z[n++] = 0x78;
    z[n++] = 0x01;
    uint32_t a = 1, b = 0;
    for (size_t at = 0; at < rawSize;) {
        const size_t len = rawSize - at < 65535 ? rawSize - at : 65535;
        z[n++] = at + len == rawSize ? 1 : 0;
        z[n++] = (uint8_t)len;
        z[n++] = (uint8_t)(len >> 8);
        z[n++] = (uint8_t)~len;
        z[n++] = (uint8_t)(~len >> 8);
        memcpy(z + n, raw + at, len);
        for (size_t i = 0; i < len; ++i) {
            a = (a + raw[at + i]) % 65521;
            b = (b + a) % 65521;
        }
        n += len;
        at += len;
    }
    put32(z + n, (b << 16) | a);
    n += 4;

    FILE* out = fopen(path, "wb");
    if (out == NULL) {
        perror(path);
        return 1;
    }
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    fwrite(signature, 1, 8, out);
    uint8_t ihdr[13] = {0};
    put32(ihdr, (uint32_t)w);
    put32(ihdr + 4, (uint32_t)h);
    ihdr[8] = 8; /* bits per sample; colour type 0: grey */
    chunk(out, "IHDR", ihdr, sizeof ihdr);
    chunk(out, "IDAT", z, n);
    chunk(out, "IEND", NULL, 0);
    free(raw);
    free(z);
    return fclose(out) == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: hello OUT.png\n");
        return 1;
    }
    static uint8_t buffer[WIDTH * HEIGHT * 4];
    lv_init();
    lv_display_t* display = lv_display_create(WIDTH, HEIGHT);
    lv_display_set_color_format(display, LV_COLOR_FORMAT_XRGB8888);
    lv_display_set_buffers(display, buffer, NULL, sizeof buffer, LV_DISPLAY_RENDER_MODE_FULL);
    lv_display_set_flush_cb(display, flush);

    lv_obj_t* screen = lv_screen_active();
    lv_obj_set_style_bg_color(screen, lv_color_white(), 0);
    lv_obj_set_style_bg_opa(screen, LV_OPA_COVER, 0);
    lv_obj_t* label = lv_label_create(screen);
    lv_obj_set_style_text_font(label, &hello_font, 0);
    lv_obj_set_style_text_color(label, lv_color_black(), 0);
    lv_obj_set_pos(label, MARGIN, MARGIN);
    lv_label_set_text(label, "你好, World! 温度:25°C");
    lv_refr_now(display);

    /* The label and its margin, each pixel SCALE times as large. */
    const int w = (int)lv_obj_get_width(label) + 2 * MARGIN;
    const int h = (int)lv_obj_get_height(label) + 2 * MARGIN;
    uint8_t* scaled = malloc((size_t)w * h * SCALE * SCALE);
    for (int y = 0; y < h * SCALE; ++y) {
        for (int x = 0; x < w * SCALE; ++x) {
            scaled[y * w * SCALE + x] = g_grey[(y / SCALE) * WIDTH + x / SCALE];
        }
    }
    const int status = writePng(argv[1], scaled, w * SCALE, h * SCALE);
    free(scaled);
    return status;
}
