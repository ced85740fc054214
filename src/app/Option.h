#pragma once

#include <QDialog>
#include <array>

#include "ExchangeFile.h"
#include "Prompt.h"
#include "SoftSlots.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

// One external-program slot as the options dialog shows it.
struct TSoftSlotChoice {
    bool Enabled = false;
    QString Name;
    QString File;
    TPictureFileKind Exchange = kDefaultPictureFileKind;
};

// What the options dialog shows and gives back: the slots and the folder of the exchange files
// (empty: the default one).
struct TOptionChoices {
    std::array<TSoftSlotChoice, kSoftSlotCount> Slots;
    QString TempDir;
};

// The options dialog: the five external-program slots and the folder of their exchange files.
// Each showing fills the controls from the choices it was given; OK keeps what the controls say for
// the window to apply, Cancel keeps nothing.
class TfmOption : public QDialog {
    Q_OBJECT

public:
    static constexpr int kSlots = kSoftSlotCount;

    TfmOption(TPrompt& prompt, QWidget* parent);

    QTabWidget* PageCtrl = nullptr;
    QWidget* tsSofts = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    std::array<QCheckBox*, kSlots> cb{};      // cb0 ... cb4
    std::array<QLineEdit*, kSlots> edName{};  // edName0 ... edName4
    std::array<QLineEdit*, kSlots> edPath{};  // edPath0 ... edPath4
    // The kind of exchange file of each slot, "BMP" or "PNG" (cmbExchange0 ... cmbExchange4).
    std::array<QComboBox*, kSlots> cmbExchange{};
    std::array<QPushButton*, kSlots> rb{};  // rb0 ... rb4
    QLabel* Label3 = nullptr;
    QLineEdit* edTemp = nullptr;
    QPushButton* btnTemp = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    TFileDialog dlgOpen;
    TFileDialog dlgTemp;

    // The choices shown at the next showing.
    void SetChoices(const TOptionChoices& choices) { choices_ = choices; }
    // As OK left them.
    const TOptionChoices& Choices() const { return choices_; }

    void FormShow();
    // Browse for the program of one slot (rb0Click ... rb4Click).
    void rbClick(int slot);
    void btnTempClick();
    void btnOKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateSlotRows(QGridLayout* grid);

    TPrompt& prompt_;
    TOptionChoices choices_;
};
