#pragma once

#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "Bitmap.h"
#include "Main.h"
#include "Picture.h"
#include "Prompt.h"

struct TShownMessage {
    QString Caption;
    QString Text;
    TMessageButtons Buttons = TMessageButtons::Ok;
    TMessageIcon Icon = TMessageIcon::None;
};

// Answers message boxes and file dialogs from queues and records what was shown. A question or a
// dialog with no answer queued counts as unexpected and is cancelled.
class TScriptedPrompt : public TPrompt {
public:
    std::deque<TMessageAnswer> Answers;
    // nullopt cancels the dialog.
    std::deque<std::optional<QString>> Files;
    std::vector<TShownMessage> Messages;
    // Each dialog as it was shown (before the answer).
    std::vector<TFileDialog> Dialogs;
    int Unexpected = 0;

    TMessageAnswer Message(QWidget*, const QString& caption, const QString& text, TMessageButtons buttons,
                           TMessageIcon icon) override {
        Messages.push_back({caption, text, buttons, icon});
        if (buttons == TMessageButtons::Ok) {
            return TMessageAnswer::Ok;
        }
        if (Answers.empty()) {
            ++Unexpected;
            return TMessageAnswer::Cancel;
        }
        const TMessageAnswer answer = Answers.front();
        Answers.pop_front();
        return answer;
    }

    bool Execute(QWidget*, TFileDialog& dialog) override {
        Dialogs.push_back(dialog);
        if (Files.empty()) {
            ++Unexpected;
            return false;
        }
        const std::optional<QString> file = Files.front();
        Files.pop_front();
        if (!file) {
            return false;
        }
        dialog.FileName = *file;
        return true;
    }
};

// Keeps the tests away from the user's own per-user store.
inline void UsePrivateConfigFolder(const QTemporaryDir& folder) {
    qputenv("XDG_CONFIG_HOME", folder.path().toUtf8());
}

// A picture whose every pixel has its own colour.
inline TBitmap PatternPicture(int width, int height, TPixelFormat format = pf24bit) {
    TBitmap picture(width, height, pf24bit);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.SetPixel(x, y, RGBColor(uint8_t(x * 7 + y), uint8_t(y * 11 + x * 3), uint8_t(x * y + 5)));
        }
    }
    picture.SetPixelFormat(format);
    return picture;
}

// Same size and the same colour in every pixel.
inline bool SamePixels(const TBitmap& a, const TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) {
        return false;
    }
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            if (a.Pixel(x, y) != b.Pixel(x, y)) {
                return false;
            }
        }
    }
    return true;
}

// A one-pixel picture of one colour, to paint over a part of a picture.
inline TPicture SolidPicture(TColor colour) {
    TBitmap pixel(1, 1, pf24bit);
    pixel.SetPixel(0, 0, colour);
    return TPicture(pixel);
}

// A shown main window, ready for input.
inline std::unique_ptr<TfmMain> ShowMainWindow(TPrompt& prompt, const QStringList& arguments = {}) {
    auto window = std::make_unique<TfmMain>(prompt, arguments);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) {
        return nullptr;
    }
    return window;
}
