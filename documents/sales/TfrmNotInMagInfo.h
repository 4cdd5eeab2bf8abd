#pragma once
// The notice "Uwaga" of the document save: the lines whose goods the
// catalogue does not hold, and the question whether to save all the same.
// Made for one stock check and freed after it.
#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;
class TTabListBox;

class TfrmNotInMagInfo : public QDialog
{
    Q_OBJECT
public:
    // Modal results: "Tak", "Nie"; closing the window otherwise gives mrClose.
    static constexpr int mrYes = 6;
    static constexpr int mrNo = 7;
    static constexpr int mrClose = 2;

    explicit TfrmNotInMagInfo(QWidget* parent = nullptr);

    // Entries "index<tab>symbol<tab>name<tab>quantity".
    void AddEntry(const QString& entry);
    void SetEntries(const QStringList& entries);
    QStringList Entries() const;

    QLabel* lblInfo = nullptr;          // "W magazynie nie znaleziono następujących pozycji"
    QWidget* hdrPozycje = nullptr;      // "Indeks", "Symbol", "Nazwa", "Ilość" over the list
    TTabListBox* lbxPozycje = nullptr;
    QLabel* lblPytanie = nullptr;       // "Czy kontynuować zapis dokumentu?"
    QPushButton* btnTak = nullptr;
    QPushButton* btnNie = nullptr;

public slots:
    void reject() override;
};
