#include <gtest/gtest.h>

#include "PictureFileKind.h"

namespace {

TEST(PictureFileKindTest, TheExtensionAfterTheLastSeparatorChoosesTheCodec) {
    struct Case {
        const char* path;
        const char* extension;
        TPictureFileKind kind;
    };
    const Case cases[] = {
        {"/a/b/pic.Bmp", ".Bmp", TPictureFileKind::Bmp},
        {"pic.BMP", ".BMP", TPictureFileKind::Bmp},
        {"/a/pic.png", ".png", TPictureFileKind::Png},
        {"/a/pic.tar.PnG", ".PnG", TPictureFileKind::Png},
        {"/a/b.png/pic", "", TPictureFileKind::Other},
        {"/a/pic.jpg", ".jpg", TPictureFileKind::Other},
        {"/a/pic.bmpx", ".bmpx", TPictureFileKind::Other},
        {"/a/pic.", ".", TPictureFileKind::Other},
        {"", "", TPictureFileKind::Other},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileExtension(c.path), c.extension) << c.path;
        EXPECT_EQ(PictureFileKindOf(c.path), c.kind) << c.path;
    }
}

}  // namespace
