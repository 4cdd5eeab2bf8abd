#pragma once
// "Ustawienia drukarki": the printer the program prints on, chosen among the
// system's print queues and the PDF file printer. It only chooses: nothing
// prints, and the folder PDF files are offered in stays the PDF saves' own.
#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

namespace report {
class PrintService;
}

class TPrinterSetupDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kHelpContext = 20008;

    // `current` is preselected when listed, else the system's default
    // printer, else the first entry.
    TPrinterSetupDialog(const report::PrintService& service, const QString& current, QWidget* parent = nullptr);

    // The queues, then the PDF file printer.
    static QStringList Choices(const report::PrintService& service);
    // What the user should know of a printer before choosing it.
    static QString StateText(const report::PrintService& service, const QString& name);

    QString PrinterName() const;

    QComboBox* cboDrukarka = nullptr;
    QLabel* lblStan = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

private:
    // As high as the state's text needs, wrapped at the dialog's width, no
    // higher.
    void FitState();

    const report::PrintService& m_service;
};
