/*
 * Runs the main window's command that cuts the current picture into grid cells and writes each
 * cell as a file, optionally with a Tiled tileset or JSON atlas that describes them; it also shows
 * the grid lines and fills the grid fields from a detected grid. The export reads the dialog's
 * choices into TSliceOptions, has PlanSlice turn them into a plan of jobs, and builds the data
 * file's text before anything is written, so an error in planning stops the export early. Next the
 * user decides about existing files. WriteCells then runs on a worker thread while a modal
 * progress note polls the shared TSliceControl and the ended flag. The data file is written last,
 * and only when the export ran to its end.
 */
#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <atomic>
#include <exception>
#include <filesystem>
#include <thread>

#include "ExportCells.h"
#include "FileNames.h"
#include "GraphView.h"
#include "GridDetect.h"
#include "Main.h"
#include "SheetAtlas.h"
#include "SheetDataFiles.h"
#include "SheetSlice.h"
#include "TiledTileset.h"
#include "Translation.h"

namespace {

constexpr const char* kAppCaption = "Tessard";

// Builds the summary shown after an export. written comes from the caller, not the plan, because
// after a failure or a stop it is the writer's count so far; the line for kept files appears only
// when some were kept.
QString Counts(const TSlicePlan& plan, int64_t written) {
    QString text = TfmMain::tr("書き出したファイル: %1\n飛ばした空のセル: %2\n除いた端のセル: %3")
                       .arg(written)
                       .arg(plan.EmptySkipped)
                       .arg(plan.PartialLeftOut);
    if (plan.ExistingKept > 0) {
        text += "\n" + TfmMain::tr("残した既存のファイル: %1").arg(plan.ExistingKept);
    }
    return text;
}

// The data file's text for the cells of plan cut from sheet, whose file is sheetPath; the file goes
// into the plan's folder. Raises Exception when the atlas cannot hold the names.
std::string DataFileText(TSheetDataFile kind, const TPicture& sheet, const std::string& sheetPath,
                         const TSliceOptions& options, const TSlicePlan& plan) {
    const std::string image = PathFrom(plan.Folder, sheetPath);
    // A tileset needs only the grid and the sheet's size, so skipped or kept cells do not change
    // it; the atlas instead gets one frame for each job in plan.Jobs.
    if (kind == TSheetDataFile::TiledTileset) {
        return TilesetXml(options.Grid, sheet.Width(), sheet.Height(), options.SheetName, image);
    }
    TSheetAtlas atlas;
    atlas.Image = image;
    atlas.Width = sheet.Width();
    atlas.Height = sheet.Height();
    atlas.Trimmed = options.Trim;
    for (const TCellJob& job : plan.Jobs) {
        atlas.Frames.push_back({job.Name, job.Rect, job.Cell});
    }
    return AtlasJson(atlas);
}

}  // namespace

void TfmMain::UpdateGridLines() {
    // The grid lines follow the menu item's check mark; std::nullopt removes them.
    if (mnShowGrid->isChecked()) {
        Graph->ShowGrid(TSheetLayout(document_.Grid(), document_.Bmp().Width(), document_.Bmp().Height()));
    } else {
        Graph->ShowGrid(std::nullopt);
    }
}

void TfmMain::mnShowGridClick() { UpdateGridLines(); }

void TfmMain::mnDetectGridClick() {
    const std::optional<TSheetGrid> found = DetectSheetGrid(document_.Current());
    // When no grid is found, the fields keep their values and only a note is shown.
    if (!found) {
        prompt_.Message(this, kAppCaption, tr("この画像にはグリッドが見つかりません。"), TMessageButtons::Ok,
                        TMessageIcon::Information);
        return;
    }
    edWd->setText(QString::number(found->CellWd));
    edHt->setText(QString::number(found->CellHt));
    seX->setValue(found->OffsetX);
    seY->setValue(found->OffsetY);
    seSpacingX->setValue(found->SpacingX);
    seSpacingY->setValue(found->SpacingY);
}

void TfmMain::mnExportCellsClick() {
    // The dialog is created once and reused, so it keeps the last choices; the remembered choices
    // are applied only when it is created.
    if (fmExportCells == nullptr) {
        fmExportCells = new TfmExportCells(document_, prompt_, this);
        if (remembered_.Export) {
            fmExportCells->SetChoices(*remembered_.Export);
        }
    }
    if (fmExportCells->exec() != QDialog::Accepted) {
        return;
    }
    // The choices are remembered as soon as the dialog is accepted, even if the export then fails.
    remembered_.Export = fmExportCells->Choices();
    // This must come before reading document_.Grid() below, so that the grid used for slicing
    // includes the spacing chosen in the dialog.
    document_.SetSpacing(fmExportCells->SpacingX(), fmExportCells->SpacingY());
    TSliceOptions options;
    options.Grid = document_.Grid();
    options.NameTemplate = fmExportCells->NameTemplate();
    options.Format = fmExportCells->Format();
    options.SkipEmpty = fmExportCells->SkipEmpty();
    options.Partial = fmExportCells->Partial();
    options.Trim = fmExportCells->Trim();
    options.Folder = LocalPath(fmExportCells->Folder());
    // The {name} of an untitled picture's cells.
    const QString FileName = QString::fromStdString(document_.FileName());
    options.SheetName = FileName.isEmpty() ? LocalPath(tr("無題")) : SheetStem(LocalPath(FileName));
    const TPicture& sheet = document_.Current();
    const TSheetDataFile dataFile = fmExportCells->DataFile();
    TSlicePlan plan;
    // Written beside the cells once they all are; it describes every cell, also those whose existing
    // files are kept.
    std::string dataPath;
    std::string dataText;
    // An exception from either planning or building the data text ends the export before any file
    // is written.
    try {
        plan = PlanSlice(sheet, options);
        if (dataFile != TSheetDataFile::None) {
            // For example, folder "out" and sheet name "hero" with JsonAtlas give out/hero.json;
            // every other data file kind gets the .tsx extension.
            dataPath = (std::filesystem::path(options.Folder) /
                        (options.SheetName + (dataFile == TSheetDataFile::JsonAtlas ? ".json" : ".tsx")))
                           .string();
            dataText = DataFileText(dataFile, sheet, LocalPath(FileName), options, plan);
        }
    } catch (const std::exception& error) {
        prompt_.Message(this, kAppCaption, tr("セルを書き出せません。\n%1").arg(ErrorText(error)),
                        TMessageButtons::Ok, TMessageIcon::Stop);
        return;
    }
    // Nothing to write: the counts still tell why, with 0 files written.
    if (plan.Jobs.empty()) {
        prompt_.Message(this, kAppCaption, tr("書き出すセルがありません。\n\n%1").arg(Counts(plan, 0)),
                        TMessageButtons::Ok, TMessageIcon::Information);
        return;
    }
    // plan.Existing holds indexes into plan.Jobs; the first one names the example file in the
    // question.
    if (!plan.Existing.empty()) {
        const QString example =
            ExtractFileName(QFile::decodeName(plan.Jobs[plan.Existing.front()].Path.c_str()));
        const TMessageAnswer answer = prompt_.Message(
            this, kAppCaption,
            tr("書き出し先に同じ名前のファイルが %1 個あります（%2 など）。\n置き換えますか？\n\n"
               "「いいえ」では今あるファイルをそのまま残し、ほかのセルだけを書き出します。")
                .arg(QString::number(plan.Existing.size()), example),
            TMessageButtons::YesNoCancel, TMessageIcon::Question);
        // Cancel returns before anything is written; Yes leaves the plan as it is.
        if (answer == TMessageAnswer::Cancel) {
            return;
        }
        if (answer == TMessageAnswer::No) {
            plan.KeepExisting();
        }
    }

    // The cells are written on other threads while the progress note keeps the window painting; it
    // is modal, so the picture cannot change meanwhile.
    TSliceControl control;
    std::atomic<bool> ended{false};
    std::exception_ptr failure;
    // The lambda captures locals by reference; that is sound only because writer.join() runs
    // before any return below.
    std::thread writer([&] {
        try {
            WriteCells(sheet, plan, options.Format, control);
        } catch (...) {
            // An exception that left the thread's function would call std::terminate, so it is
            // stored here and rethrown on this thread after the join.
            failure = std::current_exception();
        }
        ended = true;
    });
    const int64_t total = int64_t(plan.Jobs.size());
    // A false result means the note ended before the writer did.
    const bool finished = prompt_.Progress(this, tr("セルを書き出しています..."), [&] {
        return TProgressState{control.Written, total, ended};
    });
    if (!finished) {
        // The writer sees Cancel and stops; the join then waits for it to stop.
        control.Cancel = true;
    }
    writer.join();

    if (failure) {
        QString reason;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            reason = ErrorText(error);
        }
        prompt_.Message(
            this, kAppCaption,
            tr("セルを書き出せませんでした。\n%1\n\n%2").arg(reason, Counts(plan, control.Written)),
            TMessageButtons::Ok, TMessageIcon::Stop);
        return;
    }
    QString counts = Counts(plan, control.Written);
    // A stopped export writes no data file, even though the data text describes every cell.
    if (finished && !dataPath.empty()) {
        const QString dataName = QFile::decodeName(dataPath.c_str());
        try {
            // If this fails, the cells are already on disk, so the message still reports their
            // counts.
            WriteTextFile(dataPath, dataText);
        } catch (const std::exception& error) {
            prompt_.Message(this, kAppCaption,
                            tr("セルを書き出しましたが、データファイル %1 を書き出せませんでした。\n%2\n\n%3")
                                .arg(dataName, ErrorText(error), counts),
                            TMessageButtons::Ok, TMessageIcon::Stop);
            return;
        }
        counts += "\n" + tr("データファイル: %1").arg(ExtractFileName(dataName));
    }
    const QString summary =
        finished ? tr("セルを書き出しました。\n\n%1") : tr("書き出しを中止しました。\n\n%1");
    prompt_.Message(this, kAppCaption, summary.arg(counts), TMessageButtons::Ok, TMessageIcon::Information);
}
