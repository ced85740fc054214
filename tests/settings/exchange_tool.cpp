// Does to an exchange file what an external paint program might: exchange_tool MODE FILE...
//   flip FILE       turn the picture upside down
//   double FILE     scale the picture to twice its width and height
//   garbage FILE    overwrite the file with bytes that are no picture
//   delete FILE     remove the file
//   args LOG ARG... write the argument count and each argument on a line of its own to LOG
#include <cstdio>
#include <fstream>
#include <string>

#include "Bitmap.h"

namespace {

void Flip(const std::string& path) {
    TBitmap picture;
    picture.LoadFromFile(path);
    TBitmap flipped(picture.Width(), picture.Height(), pf24bit);
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            flipped.SetPixel(x, picture.Height() - 1 - y, picture.Pixel(x, y));
        }
    }
    flipped.SaveToFile(path);
}

void Double(const std::string& path) {
    TBitmap picture;
    picture.LoadFromFile(path);
    TBitmap doubled(picture.Width() * 2, picture.Height() * 2, pf24bit);
    doubled.StretchDraw(Rect(0, 0, doubled.Width(), doubled.Height()), picture);
    doubled.SaveToFile(path);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        return 2;
    }
    const std::string mode = argv[1];
    const std::string path = argv[2];
    try {
        if (mode == "flip") {
            Flip(path);
        } else if (mode == "double") {
            Double(path);
        } else if (mode == "garbage") {
            std::ofstream(path, std::ios::binary) << "this is no picture";
        } else if (mode == "delete") {
            return std::remove(path.c_str()) == 0 ? 0 : 1;
        } else if (mode == "args") {
            std::ofstream log(path, std::ios::binary);
            log << argc - 3 << '\n';
            for (int i = 3; i < argc; ++i) {
                log << argv[i] << '\n';
            }
        } else {
            return 2;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "exchange_tool: %s\n", error.what());
        return 1;
    }
    return 0;
}
