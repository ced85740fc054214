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

// Every writable kind is found again by its own extension and by its place in the dialogs' filters;
// a place past them, or a kind that is not written, falls back to the default.
TEST(PictureFileKindTest, TheWritableKindsRoundTripThroughExtensionAndFilterPlace) {
    for (size_t i = 0; i < kWritablePictureFileKinds.size(); ++i) {
        const TPictureFileKind kind = kWritablePictureFileKinds[i];
        EXPECT_EQ(PictureFileKindOf("sprite" + PictureFileExtension(kind)), kind);
        EXPECT_EQ(PictureFileKindIndex(kind), int(i));
        EXPECT_EQ(PictureFileKindAt(int(i)), kind);
    }
    EXPECT_EQ(PictureFileExtension(TPictureFileKind::Other), "");
    EXPECT_EQ(PictureFileKindIndex(TPictureFileKind::Other), 0);
    EXPECT_EQ(PictureFileKindAt(-1), kDefaultPictureFileKind);
    EXPECT_EQ(PictureFileKindAt(int(kWritablePictureFileKinds.size())), kDefaultPictureFileKind);
    EXPECT_EQ(kDefaultPictureFileKind, TPictureFileKind::Bmp);
}

}  // namespace
