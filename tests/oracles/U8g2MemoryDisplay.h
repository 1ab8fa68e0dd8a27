#ifndef QUILLET_U8G2_MEMORY_DISPLAY_H
#define QUILLET_U8G2_MEMORY_DISPLAY_H

/* A display that exists only as u8g2's full frame buffer: kU8g2DisplayWidth x kU8g2DisplayHeight pixels,
   laid out as u8g2 lays out a page display (a byte is 8 rows of one column, the top row in bit 0, a tile
   row of 8 rows after another). Nothing is ever sent anywhere. */

#include <stdint.h>

#include "u8g2.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { kU8g2DisplayWidth = 384, kU8g2DisplayHeight = 64 };

/* Sets u8g2 up on the display with `buffer` (kU8g2DisplayWidth * kU8g2DisplayHeight / 8 bytes) as its frame
   buffer. */
void quillet_u8g2_memory_setup(u8g2_t* u8g2, uint8_t* buffer);

/* Whether the pixel at (x, y) of the buffer is set. */
int quillet_u8g2_pixel(const uint8_t* buffer, int x, int y);

#ifdef __cplusplus
}
#endif

#endif
