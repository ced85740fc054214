// Does to an exchange file what an external paint program might: exchange_tool MODE FILE...
//   flip FILE       turn the picture upside down
//   grow FILE       turn it upside down and scale it to twice its width and height
//   garbage FILE    overwrite the file with bytes that are no picture
//   delete FILE     remove the file
//   args LOG ARG... write the argument count and each argument on a line of its own to LOG
#include <cstdio>
#include <fstream>
#include <string>

#include "Bitmap.h"
#include "PictureTestSupport.h"

namespace {

void Edit(const std::string& path, int scale) {
    TBitmap picture;
    picture.LoadFromFile(path);
    TBitmap edited(picture.Width() * scale, picture.Height() * scale, pf24bit);
    edited.StretchDraw(Rect(0, 0, edited.Width(), edited.Height()), Flipped(picture));
    edited.SaveToFile(path);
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
            Edit(path, 1);
        } else if (mode == "grow") {
            Edit(path, 2);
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
