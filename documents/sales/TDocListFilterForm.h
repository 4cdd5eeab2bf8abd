#pragma once
// "Filtr dokumentów": the values of the document list's period "Według
// filtru" (payer codes and symbol, three date ranges, the paid state). The
// dialog is kept for the whole run, so its values persist between uses.
#include "documents/sales/DocList.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TDocListFilterForm : public QDialog
{
    Q_OBJECT
public:
    // The help page of the document list's filter (a topic of our own).
    static constexpr int kHelpContext = 20004;
    explicit TDocListFilterForm(QWidget* parent = nullptr);
    ~TDocListFilterForm() override;

    // ---- controls (objectName = member name) ----
    QSpinBox* Kod_od = nullptr;
    QSpinBox* Kod_do = nullptr;
    QLineEdit* Symbol = nullptr;
    QPushButton* btnKontrahenci = nullptr;
    TNullDateEdit* WystDate_od = nullptr;
    TNullDateEdit* WystDate_do = nullptr;
    TNullDateEdit* SprzDate_od = nullptr;
    TNullDateEdit* SprzDate_do = nullptr;
    TNullDateEdit* PlatDate_od = nullptr;
    TNullDateEdit* PlatDate_do = nullptr;
    QRadioButton* Stan0 = nullptr;   // "Bez znaczenia"
    QRadioButton* Stan1 = nullptr;   // "Zapłacone"
    QRadioButton* Stan2 = nullptr;   // "Niezapłacone"
    QPushButton* BtnOK = nullptr;
    QPushButton* btnWyczysc = nullptr;
    QPushButton* btnZamknij = nullptr;

    // The values the controls hold.
    DocListFilter Values() const;
    void SetValues(const DocListFilter& values);

    // "...": a customer from the customer file sets the symbol and both codes.
    void btnKontrahenciClick();
    // "&Wyczyść": every value back to "no filter"; OK hidden again.
    void btnWyczyscClick();

    // Picks a customer (all customers listed); true with its symbol and code.
    // By default the customer file's pick; replaceable.
    static std::function<bool(QString& symbol, int& kodFi)> PickCustomer;

private:
    void ValueChanged();
    bool m_loading = false;
};

// The program's filter dialog of the document list (null until the list creates it).
extern TDocListFilterForm* DocListFilterForm;
