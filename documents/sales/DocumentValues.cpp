// The named values of a sales document that calculated layout objects print.
// Their order is stored in layouts: a value never moves, new ones go last.
#include "documents/sales/TDocument.h"
#include "documents/sales/TValueList.h"

#include "core/startup/TSetup.h"
#include "core/Util.h"
#include "platform/db/Query.h"
#include "platform/ui/Clock.h"
#include "platform/ui/PolishFormat.h"

namespace {

// Text shown when a looked-up row or list entry is not found; used by CustomerText, the payment
// form value and CorrectedField.
const QString kUnknown = QStringLiteral("???");

} // namespace

// A text made of a customer row, read by its own query so that no data set
// a window shows is moved; "???" when there is no such customer.
QString TDocument::CustomerText(int customerNo, const std::function<QString(const db::Query&)>& text) const
{
    // Each call opens its own query, so a layout that prints the payer's name, NIP and address
    // reads the customer row once for each of those values.
    db::Query q(database());
    q.add("select * from FIRMY where Kod_fi = :Kod_fi");
    q.setParam("Kod_fi", customerNo);
    q.open();
    return q.isEmpty() ? kUnknown : text(q);
}

void TDocument::RegisterValues()
{
    // A second call replaces Values with a fresh list, while any other shared owner keeps the
    // previous list.
    Values = std::make_shared<TValueList>();
    TValueList& v = *Values;
    // Here settings only supplies the names of the user-defined values; each value's text calls
    // DocumentSettings() again when it is printed, so it follows later changes to the settings.
    const TSetup& settings = DocumentSettings();
    // The callback that add gives the list ignores its TValue argument and assigns the text to the
    // output string; the order of the add calls is the stored order, so a new value must be
    // appended after the last one.
    const auto add = [&v](const QString& name, std::function<QString()> text) {
        v.Add(name, [text = std::move(text)](TValue&, QString& value) { value = text(); });
    };
    // The named fields of the payer's or the recipient's row, joined.
    const auto fieldsOf = [](const QStringList& fields) {
        // The fields are concatenated with no separator, so {"Adr_prefix", "Adr_ulica"} with "ul."
        // and "Polna 5" gives "ul.Polna 5".
        return [fields](const db::Query& q) {
            QString text;
            for (const QString& f : fields)
                text += q.asString(f);
            return text;
        };
    };
    // Both lambdas read PlatnikNo or OdbiorcaNo when a value is printed, not when it is
    // registered, so a changed payer or recipient is picked up.
    const auto payer = [this, fieldsOf](const QStringList& fields) { return CustomerText(PlatnikNo, fieldsOf(fields)); };
    const auto recipient = [this, fieldsOf](const QStringList& fields) {
        return CustomerText(OdbiorcaNo, fieldsOf(fields));
    };

    add(QStringLiteral("Numer dokumentu"), [this] { return QString(NumerStr); });
    add(QStringLiteral("Data wystawienia"), [this] { return ui::formatDate(DataWyst); });
    add(QString::fromUtf8("Data sprzedaży"), [this] { return ui::formatDate(DataSprz); });
    add(QString::fromUtf8("Miesiąc sprzedaży"), [this] { return ui::monthName(DataSprz.month()); });
    // An invalid sale date, for example one not yet set, prints an empty year rather than a
    // number.
    add(QString::fromUtf8("Rok sprzedaży"),
        [this] { return DataSprz.isValid() ? QString::number(DataSprz.year()) : QString(); });
    add(QString::fromUtf8("Data płatności"), [this] { return ui::formatDate(PlatnoscData); });
    add(QString::fromUtf8("Płatność dni"), [this] { return QString::number(PlatnoscDni); });
    add(QString::fromUtf8("Forma płatności"), [this] {
        const QStringList& forms = DocumentSettings().PaymentForms;
        return PlatnoscForma >= 0 && PlatnoscForma < forms.size() ? forms[PlatnoscForma] : kUnknown;
    });
    add(QString::fromUtf8("Wartość netto"), [this] { return FormatMoney(TotalNet()); });
    add(QString::fromUtf8("Wartość podatku VAT"), [this] { return FormatMoney(TotalVAT()); });
    add(QString::fromUtf8("Wartość brutto"), [this] { return FormatMoney(TotalGross()); });
    add(QStringLiteral("Waluta"), [this] { return QString(Waluta); });
    add(QString::fromUtf8("Pełna nazwa waluty"), [this] { return QString(Waluta); });
    add(QString::fromUtf8("Nazwa płatnika"), [=] { return payer({"Adr_nazwa"}); });
    add(QString::fromUtf8("NIP płatnika"), [=] { return payer({"VAT_NIP"}); });
    add(QString::fromUtf8("REGON płatnika"), [=] { return payer({"VAT_REGON"}); });
    add(QString::fromUtf8("Poczta płatnika"), [=] { return payer({"Adr_poczta"}); });
    add(QString::fromUtf8("Kod płatnika"), [=] { return payer({"Adr_kod"}); });
    add(QString::fromUtf8("Ulica płatnika"), [=] { return payer({"Adr_prefix", "Adr_ulica"}); });
    add(QString::fromUtf8("Osoba płatnika"), [=] { return payer({"Kontakt_osoba"}); });
    // Unlike the street value, the parts are separated here: code, a blank, the post office, ", ",
    // the prefix, a blank and the street.
    add(QString::fromUtf8("Adres płatnika"), [this] {
        return CustomerText(PlatnikNo, [](const db::Query& q) {
            return q.asString("Adr_kod") + QLatin1Char(' ') + q.asString("Adr_poczta") + QStringLiteral(", ")
                   + q.asString("Adr_prefix") + QLatin1Char(' ') + q.asString("Adr_ulica");
        });
    });
    add(QString::fromUtf8("Upoważnienie VAT"), [=] { return payer({"VAT_upowaz"}); });
    add(QString::fromUtf8("Numer płatnika"), [=] { return payer({"Kod_fi"}); });
    add(QString::fromUtf8("Bank płatnika"), [=] { return payer({"Bank_nazwa"}); });
    add(QString::fromUtf8("Konto płatnika"), [=] { return payer({"Bank_konto"}); });
    add(QString::fromUtf8("Info płatnika"), [=] { return payer({"Info"}); });
    // The names of these two values come from the settings, but their positions in the list stay
    // fixed.
    add(settings.FirmaUser1, [=] { return payer({"User_1"}); });
    add(settings.FirmaUser2, [=] { return payer({"User_2"}); });
    add(QStringLiteral("Nazwa odbiorcy"), [=] { return recipient({"Adr_nazwa"}); });
    add(QStringLiteral("NIP odbiorcy"), [=] { return recipient({"VAT_NIP"}); });
    add(QStringLiteral("REGON odbiorcy"), [=] { return recipient({"VAT_REGON"}); });
    add(QStringLiteral("Poczta odbiorcy"), [=] { return recipient({"Adr_poczta"}); });
    add(QStringLiteral("Kod odbiorcy"), [=] { return recipient({"Adr_kod"}); });
    add(QStringLiteral("Ulica odbiorcy"), [=] { return recipient({"Adr_prefix", "Adr_ulica"}); });
    add(QStringLiteral("Osoba odbiorcy"), [=] { return recipient({"Kontakt_osoba"}); });
    add(settings.DocUser1, [this] { return QString(User_1); });
    add(settings.DocUser2, [this] { return QString(User_2); });
    add(settings.DocUser3, [this] { return QString(User_3); });
    add(settings.DocUser4, [this] { return QString(User_4); });
    add(settings.DocUser5, [this] { return QString(User_5); });
    add(QString::fromUtf8("ORYGINAŁ/KOPIA"), [this] { return QString(CopyText); });
    add(QStringLiteral("duplikat"), [this] { return QString(DuplicateText); });
    // The current date prints whenever the duplicate setting is on, and an empty text prints
    // otherwise.
    add(QStringLiteral("data duplikatu"),
        [] { return DocumentSettings().Duplikat ? ui::formatDate(ui::Clock::today()) : QString(); });
    // The issuer is the operator's first and last name found by OperatorNo; with no operator row
    // it falls back to the names in the settings, trimmed so that a missing part leaves no stray
    // blank and two empty names give an empty text.
    add(QString::fromUtf8("Wystawił dokument"), [this] {
        db::Query q(database());
        q.add("select Imie, Nazwisko from Operator where UserNo = :UserNo");
        q.setParam("UserNo", OperatorNo);
        q.open();
        if (!q.isEmpty())
            return q.asString("Imie") + QLatin1Char(' ') + q.asString("Nazwisko");
        const TSetup& s = DocumentSettings();
        return (s.Imie + QLatin1Char(' ') + s.Nazwisko).trimmed();
    });
    add(QString::fromUtf8("Miejscowość"), [] { return DocumentSettings().HeaderCityText; });
    add(QString::fromUtf8("Użytkownik nazwa"), [] { return DocumentSettings().Company; });
    add(QString::fromUtf8("Użytkownik ulica"), [] { return DocumentSettings().Street; });
    add(QString::fromUtf8("Użytkownik kod"), [] { return DocumentSettings().Zip; });
    add(QString::fromUtf8("Użytkownik poczta"), [] { return DocumentSettings().PostOffice; });
    add(QString::fromUtf8("Użytkownik telefon"), [] { return DocumentSettings().Phone; });
    add(QString::fromUtf8("Użytkownik faks"), [] { return DocumentSettings().Fax; });
    add(QString::fromUtf8("Użytkownik bank"), [this] { return QString(WystBankNazwa); });
    add(QString::fromUtf8("Użytkownik konto"), [this] { return QString(WystRachunek); });
    add(QString::fromUtf8("Użytkownik REGON"), [] { return DocumentSettings().Regon; });
    add(QString::fromUtf8("Użytkownik NIP"), [] { return DocumentSettings().NIP; });
    // Every remark line is followed by a newline, the last one included: "a" and "b" give
    // "a\nb\n", and no lines give an empty text.
    add(QStringLiteral("Uwagi dokumentu"), [this] {
        QString text;
        for (const QString& line : Info)
            text += line + QLatin1Char('\n');
        return text;
    });
    add(QString::fromUtf8("Uwagi ogólne"), [] { return DocumentSettings().GlobalComment; });
    add(QStringLiteral("Numer korygowanego dokumentu"), [this] { return CorrectedField(false); });
    add(QStringLiteral("Data korygowanego dokumentu"), [this] { return CorrectedField(true); });
    add(QString::fromUtf8("Numer zamówienia"), [this] { return QString(ZamowienieZnak); });
    add(QString::fromUtf8("Data zamówienia"),
        [this] { return QString(ZamowienieZnak).isEmpty() ? QString() : ui::formatDate(ZamowienieData); });
}

QString TDocument::CorrectedField(bool date) const
{
    if (!Korekta)
        return QString();
    db::Query q(database());
    q.add("select NumerStr, DataWyst from FAKTURA where DocumentNo = :DocumentNo");
    q.setParam("DocumentNo", KorektaNo);
    q.open();
    if (q.isEmpty())
        return kUnknown;
    return date ? ui::formatDate(q.asDate("DataWyst")) : q.asString("NumerStr");
}
