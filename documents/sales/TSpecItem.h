#pragma once
// One line of a sales document and its pricing rules.
#include <QString>
#include <QStringList>
#include <stdexcept>

// A refusal of the document model, carrying a Polish message for the user.
class DocumentError : public std::runtime_error
{
public:
    explicit DocumentError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

class TSetup;
// The settings the document model reads; made on first use when start-up has
// not created them yet.
const TSetup& DocumentSettings();

// Text member of a fixed width: a longer value is cut when assigned.
template <int N>
class ShortText : public QString
{
public:
    static constexpr int Width = N;
    ShortText() = default;
    ShortText(const QString& s) : QString(s.left(N)) {}
    ShortText(const char* s) : QString(QString::fromUtf8(s).left(N)) {}
    ShortText& operator=(const QString& s)
    {
        QString::operator=(s.left(N));
        return *this;
    }
    ShortText& operator=(const char* s) { return *this = QString::fromUtf8(s); }
};

class TSpecItem
{
public:
    // Unit price as entered: net when CenyNetto, gross otherwise.
    double Cena = 0;
    // Computed on every read by Recalculate; never set from outside.
    mutable double NetValue = 0;
    mutable double GrossValue = 0;
    mutable double VATValue = 0;
    // The document's flags; every line of a document holds the same values.
    bool CenyNetto = true;
    bool VATFromNet = false;
    bool CzyVAT = true;
    double Ilosc = 1.0;
    ShortText<10> Indeks;
    ShortText<10> jm;
    QStringList Nazwa;
    double Rabat = 0;
    bool RabatOdCeny = true;
    ShortText<20> Sww;
    ShortText<30> Symbol;
    ShortText<4> VATst;

    // Defaults: unit and rate from the settings.
    TSpecItem();

    void Assign(const TSpecItem& source);

    void Recalculate() const;

    double GetNet() const;
    double GetGross() const;
    double GetVAT() const;
    double GetRate() const;

    double GetUnitNet() const;
    double GetUnitGross() const;
    double GetBaseUnitNet() const;
    double GetDiscountNet() const;
    double GetDiscountGross() const;
    double GetDiscountVAT() const;

private:
    double PricingRate() const;
};
