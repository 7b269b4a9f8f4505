#include "window/Palette.h"

namespace vantora {

const Palette& Palette::normal() {
    static const Palette palette{
        rgb(15, 23, 42),    rgb(30, 41, 59),    rgb(51, 65, 85),   rgb(241, 245, 249),
        rgb(160, 174, 192), rgb(96, 165, 250),  rgb(37, 99, 235),  rgb(255, 255, 255),
        rgb(250, 204, 21),  rgb(74, 222, 128),  rgb(248, 113, 113),
    };
    return palette;
}

const Palette& Palette::highContrast() {
    static const Palette palette{
        rgb(0, 0, 0),       rgb(0, 0, 0),     rgb(255, 255, 255), rgb(255, 255, 255),
        rgb(255, 255, 255), rgb(255, 255, 0), rgb(255, 255, 0),   rgb(0, 0, 0),
        rgb(255, 255, 0),   rgb(0, 255, 0),   rgb(255, 128, 128),
    };
    return palette;
}

}  // namespace vantora
