#pragma once

#include <QDialog>
#include <array>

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
class TfmMain;

// The options dialog: the five external-program slots and the folder of their exchange files.
// Each showing fills the controls from the main window; OK writes them back, Cancel changes nothing.
class TfmOption : public QDialog {
    Q_OBJECT

public:
    static constexpr int kSlots = kSoftSlotCount;

    TfmOption(TfmMain& main, TPrompt& prompt);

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

    void FormShow();
    // Browse for the program of one slot (rb0Click ... rb4Click).
    void rbClick(int slot);
    void btnTempClick();
    void btnOKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateSlotRows(QGridLayout* grid);

    TfmMain& main_;
    TPrompt& prompt_;
};
