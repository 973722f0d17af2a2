// Images saved under a time stamp: one reading of the clock, and a number added rather than a file replaced.
#include <string>

#include "image_saving/image_saving.h"
#include "platform/platform.h"

std::string StampedImageName(const std::string& stem, bool withSeconds) {
    // mm-dd-yyyy and hh:mm:ss, taken apart by position.
    const DateAndTime now = date_and_time_strings();
    std::string name = stem + mid_string(now.date, 7, 4) + "-" + mid_string(now.date, 1, 2) + "-" +
                       mid_string(now.date, 4, 2) + "-" + mid_string(now.time, 1, 2) + mid_string(now.time, 4, 2);
    if (withSeconds) name += mid_string(now.time, 7, 2);
    if (!file_exists(name + ".bmp")) return name;
    for (long n = 2;; ++n) {
        const std::string numbered = name + "-" + std::to_string(n);
        if (!file_exists(numbered + ".bmp")) return numbered;
    }
}

void SaveStampedScreen(const std::string& stem, bool withSeconds) {
    const ImageHandle image = capture_desktop(5, 5, 1772, 995);
    if (image == 0) return;
    const bool saved = SaveImage(image, StampedImageName(stem, withSeconds));
    free_image(image);
    if (saved) beep();
}
