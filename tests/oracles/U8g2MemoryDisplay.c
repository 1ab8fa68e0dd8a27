/*
 * Runs u8g2 with no hardware behind it: drawing ends in the caller's buffer, from which single
 * pixels are read back.
 */
#include "U8g2MemoryDisplay.h"

static const u8x8_display_info_t kMemoryDisplay = {
    .chip_enable_level = 0,
    .chip_disable_level = 1,
    .sck_clock_hz = 1000000UL,
    .tile_width = kU8g2DisplayWidth / 8,
    .tile_height = kU8g2DisplayHeight / 8,
    .pixel_width = kU8g2DisplayWidth,
    .pixel_height = kU8g2DisplayHeight,
};

static uint8_t memory_display(u8x8_t* u8x8, uint8_t msg, uint8_t arg_int, void* arg_ptr) {
    (void)arg_int;
    (void)arg_ptr;
    if (msg == U8X8_MSG_DISPLAY_SETUP_MEMORY) {
        u8x8_d_helper_display_setup_memory(u8x8, &kMemoryDisplay);
    }
    return 1;
}

void quillet_u8g2_memory_setup(u8g2_t* u8g2, uint8_t* buffer) {
    /* Comes first: it fetches the dimensions through memory_display, and the buffer setup needs
       them. */
    u8g2_SetupDisplay(u8g2, memory_display, u8x8_cad_empty, u8x8_byte_empty, u8x8_dummy_cb);
    u8g2_SetupBuffer(u8g2, buffer, kU8g2DisplayHeight / 8, u8g2_ll_hvline_vertical_top_lsb, U8G2_R0);
}

int quillet_u8g2_pixel(const uint8_t* buffer, int x, int y) {
    /* No bounds check: x and y must lie on the display. Pixel (10, 19) is byte 2 * 384 + 10 = 778,
       bit 3. */
    return (buffer[(y / 8) * kU8g2DisplayWidth + x] >> (y % 8)) & 1;
}
