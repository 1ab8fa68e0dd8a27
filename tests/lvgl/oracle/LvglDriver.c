/* Draws one line of text with an LVGL font into a memory display and prints the display as rows of '#'
   (dark) and '.' (light), the way the tests draw Quillet's own rendering. Built against LVGL 8 or 9.

     driver WIDTH HEIGHT X Y TEXT          the font compiled in as DRIVER_FONT (a C font)
     driver WIDTH HEIGHT X Y TEXT FILE     the binary font FILE, loaded through LVGL's loader

   The label stands at X, Y on a white screen, black text, no theme, no padding. Exit status 2 when the
   binary font does not load. */

#include "lvgl.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef DRIVER_FONT
extern const lv_font_t DRIVER_FONT;
#endif

static int g_width;
static int g_height;
static unsigned char* g_dark;

static void keep(int x, int y, unsigned red) {
    if (x >= 0 && y >= 0 && x < g_width && y < g_height) {
        g_dark[y * g_width + x] = red < 128 ? 1 : 0;
    }
}

#if LVGL_VERSION_MAJOR >= 9
static void flush(lv_display_t* display, const lv_area_t* area, uint8_t* pixels) {
    const int32_t w = lv_area_get_width(area);
    for (int32_t y = area->y1; y <= area->y2; ++y) {
        for (int32_t x = area->x1; x <= area->x2; ++x) {
            /* XRGB8888: blue, green, red, unused. */
            const uint8_t* p = pixels + ((y - area->y1) * w + (x - area->x1)) * 4;
            keep((int)x, (int)y, p[2]);
        }
    }
    lv_display_flush_ready(display);
}
#else
static void flush(lv_disp_drv_t* driver, const lv_area_t* area, lv_color_t* pixels) {
    const int32_t w = lv_area_get_width(area);
    for (int32_t y = area->y1; y <= area->y2; ++y) {
        for (int32_t x = area->x1; x <= area->x2; ++x) {
            keep((int)x, (int)y, pixels[(y - area->y1) * w + (x - area->x1)].ch.red);
        }
    }
    lv_disp_flush_ready(driver);
}
#endif

int main(int argc, char** argv) {
    if (argc != 6 && argc != 7) {
        fprintf(stderr, "usage: driver WIDTH HEIGHT X Y TEXT [FILE]\n");
        return 1;
    }
    g_width = atoi(argv[1]);
    g_height = atoi(argv[2]);
    g_dark = calloc((size_t)g_width * (size_t)g_height, 1);
    lv_color_t* buffer = calloc((size_t)g_width * (size_t)g_height, sizeof(lv_color_t) + 4);

    lv_init();
#if LVGL_VERSION_MAJOR >= 9
    lv_display_t* display = lv_display_create(g_width, g_height);
    lv_display_set_color_format(display, LV_COLOR_FORMAT_XRGB8888);
    lv_display_set_buffers(display, buffer, NULL, (uint32_t)g_width * (uint32_t)g_height * 4,
                           LV_DISPLAY_RENDER_MODE_FULL);
    lv_display_set_flush_cb(display, flush);
    lv_obj_t* screen = lv_screen_active();
#else
    static lv_disp_draw_buf_t drawBuffer;
    lv_disp_draw_buf_init(&drawBuffer, buffer, NULL, (uint32_t)g_width * (uint32_t)g_height);
    static lv_disp_drv_t driver;
    lv_disp_drv_init(&driver);
    driver.hor_res = (lv_coord_t)g_width;
    driver.ver_res = (lv_coord_t)g_height;
    driver.flush_cb = flush;
    driver.draw_buf = &drawBuffer;
    driver.full_refresh = 1;
    lv_disp_t* display = lv_disp_drv_register(&driver);
    lv_obj_t* screen = lv_scr_act();
#endif

    const lv_font_t* font = NULL;
    if (argc == 7) {
        char path[1024];
        snprintf(path, sizeof path, "A:%s", argv[6]);
#if LVGL_VERSION_MAJOR >= 9
        font = lv_binfont_create(path);
#else
        font = lv_font_load(path);
#endif
        if (font == NULL) {
            fprintf(stderr, "the font did not load: %s\n", argv[6]);
            return 2;
        }
    } else {
#ifdef DRIVER_FONT
        font = &DRIVER_FONT;
#else
        fprintf(stderr, "no font compiled in\n");
        return 1;
#endif
    }

    lv_obj_set_style_bg_color(screen, lv_color_white(), 0);
    lv_obj_set_style_bg_opa(screen, LV_OPA_COVER, 0);
    lv_obj_set_style_pad_all(screen, 0, 0);
    lv_obj_set_style_border_width(screen, 0, 0);
    lv_obj_t* label = lv_label_create(screen);
    lv_obj_set_style_text_font(label, font, 0);
    lv_obj_set_style_text_color(label, lv_color_black(), 0);
    lv_obj_set_style_text_letter_space(label, 0, 0);
    lv_obj_set_style_pad_all(label, 0, 0);
    lv_obj_set_pos(label, atoi(argv[3]), atoi(argv[4]));
    lv_label_set_text(label, argv[5]);
    lv_refr_now(display);

    for (int y = 0; y < g_height; ++y) {
        for (int x = 0; x < g_width; ++x) {
            putchar(g_dark[y * g_width + x] ? '#' : '.');
        }
        putchar('\n');
    }
    return 0;
}
