#include <QAction>
#include <QScreen>

#include "ExternalEdit.h"
#include "Main.h"
#include "PictureFileKind.h"
#include "PictureFiles.h"
#include "SlotItems.h"
#include "Translation.h"

namespace {

constexpr const char* kAppCaption = "Tessard";

// The edit cycle's view of the main window: the piece goes out from the selection (or the whole
// picture) and comes back stretched into the selection (or as the whole picture).
class TMainExternalEditHost : public TExternalEditHost {
public:
    TMainExternalEditHost(TfmMain& main, TPrompt& prompt) : main_(main), prompt_(prompt) {}

    void WritePiece(const std::string& path) override {
        const TPicture piece = main_.Document().Piece();
        pieceHadTransparency_ = piece.HasTransparency();
        WritePictureOfKind(PictureFileKindOf(path), piece, path);
    }

    bool ReadPiece(const std::string& path) override {
        // The open dialog's folder stays where the user left it.
        const QString openFolder = main_.dlgOpen.InitialDir;
        // Many programs write a transparent piece back as 32-bit pixels with alpha in the fourth byte
        // but without an alpha mask; a piece that went out opaque has nothing to find there.
        const TBmpUnmaskedAlpha unmasked =
            pieceHadTransparency_ ? TBmpUnmaskedAlpha::Alpha : TBmpUnmaskedAlpha::Unused;
        std::optional<TPicture> piece = main_.ReadPictureFile(QString::fromStdString(path), unmasked);
        main_.dlgOpen.InitialDir = openFolder;
        if (!piece || piece->Empty()) {
            return false;
        }
        PutBack(std::move(*piece));
        return true;
    }

    void ShowError(const TUserText& text) override {
        prompt_.Message(&main_, TfmMain::tr("エラー"), Translated(text), TMessageButtons::Ok,
                        TMessageIcon::Stop);
    }

    bool Ask(const TUserText& text) override {
        return prompt_.Message(&main_, kAppCaption, Translated(text), TMessageButtons::YesNo,
                               TMessageIcon::Question) == TMessageAnswer::Yes;
    }

    bool WaitUntil(const TUserText& note, bool stoppable, const std::function<bool()>& ended) override {
        return prompt_.Wait(&main_, Translated(note), stoppable, ended);
    }

private:
    // The piece stretched into the selection, or as the whole picture, which then takes its size;
    // the document keeps its file name and caption.
    void PutBack(TPicture piece) {
        if (!main_.Document().Selected()) {
            const QSize screenSize = main_.screen()->size();
            if (piece.Width() >= screenSize.width() || piece.Height() >= screenSize.height()) {
                main_.setWindowState(main_.windowState() | Qt::WindowMaximized);
            }
        }
        main_.Document().PutBack(std::move(piece));
    }

    TfmMain& main_;
    TPrompt& prompt_;
    bool pieceHadTransparency_ = false;
};

}  // namespace

void TfmMain::mnSoftsClick(QAction* Sender) {
    TMainExternalEditHost host(*this, prompt_);
    const TPictureFileKind format = softExchange_.at(size_t(Sender->data().toInt()));
    RunExternalEdit(SlotHint(Sender).toStdString(), tempDir_.toStdString(), format, host);
}
