#pragma once
// The windows of a report run: the set-up dialog (destination), the status
// window with its abort button and the preview.
#include "platform/report/ReportSystem.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;

namespace report {

class ReportSetupDialog : public QDialog
{
    Q_OBJECT
public:
    ReportSetupDialog(const ReportSystem& rs, QWidget* parent = nullptr);
    Destination destination() const;
    QString fileName() const;

    QRadioButton* rbPodglad;
    QRadioButton* rbDrukarka;
    QRadioButton* rbPlik;
    QLineEdit* edtPlik;
    QPushButton* btnPlik;
    QPushButton* btnOK;
    QPushButton* btnAnuluj;

    void accept() override;

private:
    void updateState();
};

// The name of the PDF file of a printout to the PDF file printer.
class PdfFileDialog : public QDialog
{
    Q_OBJECT
public:
    PdfFileDialog(const QString& proposed, QWidget* parent = nullptr);
    QString fileName() const;

    QLineEdit* edtPlik;
    QPushButton* btnPlik;
    QPushButton* btnOK;
    QPushButton* btnAnuluj;

    void accept() override;
};

// The PDF file typed or chosen: ".pdf" added when it has no extension.
QString pdfFileName(const QString& typed);
// Whether the PDF may be written there: a name is given, and an existing
// file is replaced only after "Tak". Asks and warns itself.
bool confirmPdfFile(const QString& path, QLineEdit* field, QWidget* parent);

class ReportStatusWindow : public QDialog
{
    Q_OBJECT
public:
    ReportStatusWindow(const QString& title, QWidget* parent = nullptr);
    void setStatus(const QString& text);
    bool aborted() const { return m_aborted; }
    void reject() override;

    QLabel* lblStatus;
    QPushButton* btnPrzerwij;

private:
    bool m_aborted = false;
};

class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    ReportPreview(ReportSystem& rs, const Recording& rec, QWidget* parent = nullptr);
    int page() const { return m_page; }        // from 1
    void showPage(int page);
    double zoom() const { return m_zoom; }     // 1 = 100 %
    void setZoom(double z);
    // The picture of the page shown.
    QImage pageImage() const { return m_image; }

    QPushButton* btnPierwsza;
    QPushButton* btnPoprzednia;
    QPushButton* btnNastepna;
    QPushButton* btnOstatnia;
    QComboBox* cboZoom;
    QPushButton* btnDrukuj;
    QPushButton* btnZamknij;
    QLabel* lblStrona;

private:
    void render();
    ReportSystem& m_rs;
    const Recording& m_rec;
    QScrollArea* m_scroll;
    QLabel* m_view;
    QImage m_image;
    int m_page = 1;
    double m_zoom = 1.0;
};

} // namespace report
