#pragma once

// The rows of the formats table, each defined in its format's own file.

namespace quillet {

class OutputFormat;

const OutputFormat& txtFormat();     // TxtFormat.cpp
const OutputFormat& binFormat();     // BinFormat.cpp
const OutputFormat& cFormat();       // CFormat.cpp
const OutputFormat& lvglFormat();    // LvglFormat.cpp
const OutputFormat& lvglBinFormat(); // LvglFormat.cpp
const OutputFormat& u8g2Format();    // U8g2Format.cpp
const OutputFormat& bdfFormat();     // BdfFormat.cpp

} // namespace quillet
