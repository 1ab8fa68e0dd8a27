/* LVGL 8 as the tests build it: the C library's allocator, 32-bit colour, no theme, and the standard C
   file functions under the drive letter A (so "A:/tmp/font.bin" is /tmp/font.bin). Everything not set
   here keeps LVGL's default. */
#ifndef LV_CONF_H
#define LV_CONF_H

#define LV_COLOR_DEPTH 32
#define LV_MEM_CUSTOM 1
#define LV_USE_LOG 0
#define LV_USE_THEME_DEFAULT 0
#define LV_USE_FONT_PLACEHOLDER 1
#define LV_USE_FS_STDIO 1
#define LV_FS_STDIO_LETTER 'A'
#define LV_FS_STDIO_PATH ""
#define LV_FS_STDIO_CACHE_SIZE 0

#endif
