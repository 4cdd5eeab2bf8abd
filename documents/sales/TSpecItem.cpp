#include "documents/sales/TSpecItem.h"

#include "core/startup/TSetup.h"
#include "core/Util.h"

#include <cmath>

const TSetup& DocumentSettings()
{
    if (!Setup)
        TSetup::CreateGlobal();
    return *Setup;
}

TSpecItem::TSpecItem()
    : jm(DocumentSettings().DefaultJM), VATst(DocumentSettings().DefaultVAT)
{
}

void TSpecItem::Assign(const TSpecItem& source)
{
    CenyNetto = source.CenyNetto;
    VATFromNet = source.VATFromNet;
    RabatOdCeny = source.RabatOdCeny;
    CzyVAT = source.CzyVAT;
    Symbol = source.Symbol;
    Indeks = source.Indeks;
    Sww = source.Sww;
    jm = source.jm;
    Cena = source.Cena;
    Ilosc = source.Ilosc;
    Rabat = source.Rabat;
    VATst = source.VATst;
    Nazwa = source.Nazwa;
}

double TSpecItem::GetRate() const
{
    return TextToFloatDef(VATst, 0);
}

// A line outside VAT keeps whatever its rate box says, but no rate may move
// its amounts: it is priced as at 0 %.
double TSpecItem::PricingRate() const
{
    return CzyVAT ? GetRate() : 0.0;
}

// The amounts below are written exactly in the order of the pricing rules:
// every intermediate value is a double and only the marked steps are rounded,
// so a printed invoice agrees to the grosz with what was computed on screen.
// A line's three values are whole grosze under every kind of price, so the
// printed lines add up to the document's totals.
void TSpecItem::Recalculate() const
{
    const double p = Cena;
    const double q = Ilosc;
    const double r = Rabat;
    const double v = PricingRate();

    double P = 0;
    double V = 0;
    double U = 0;

    if (RabatOdCeny) {
        P = p - RoundMoney(p * r / 100);
        V = P * q;
        if (CenyNetto)
            U = P;
        else
            U = P - RoundMoney(v * (P * 100) / (v + 100) / 100);
    } else {
        V = p * q - RoundMoney(p * q * r / 100);
        // A line without quantity (a description) has no value to divide;
        // every amount of it is 0 whatever the unit price.
        if (q != 0) {
            U = RoundMoney(V / q);
            if (!CenyNetto)
                U = U - RoundMoney(v * (U * 100) / (v + 100) / 100);
        }
    }

    if (!CzyVAT)
        VATValue = 0;
    else if (CenyNetto || VATFromNet)
        VATValue = RoundMoney(v * (U * q) / 100);
    else
        VATValue = RoundMoney(v * (V * 100) / (v + 100) / 100);

    if (CenyNetto) {
        NetValue = RoundMoney(V);
        GrossValue = NetValue + VATValue;
    } else if (VATFromNet) {
        NetValue = RoundMoney(U * q);
        GrossValue = NetValue + VATValue;
    } else {
        GrossValue = RoundMoney(V);
        NetValue = GrossValue - VATValue;
    }
}

double TSpecItem::GetNet() const
{
    Recalculate();
    return NetValue;
}

double TSpecItem::GetGross() const
{
    Recalculate();
    return GrossValue;
}

double TSpecItem::GetVAT() const
{
    Recalculate();
    return VATValue;
}

double TSpecItem::GetUnitNet() const
{
    Recalculate();
    const double p = Cena;
    if (CenyNetto)
        return p - RoundMoney(p * Rabat / 100);
    if (Ilosc == 0) {
        // No quantity to divide by: give the net price of one unit, which is
        // what the discounted gross unit price and the rate stand for.
        TSpecItem one;
        one.Assign(*this);
        one.Ilosc = 1.0;
        one.Recalculate();
        return RoundMoney(one.GrossValue - one.VATValue);
    }
    return RoundMoney((GrossValue - VATValue) / Ilosc);
}

double TSpecItem::GetUnitGross() const
{
    const double p = Cena;
    if (!CenyNetto)
        return p - RoundMoney(p * Rabat / 100);
    const double q = Ilosc;
    if (std::fabs(q) > 0.0001)
        return RoundMoney((GetNet() + GetVAT()) / q);
    return RoundMoney((PricingRate() + 100) * p / 100);
}

double TSpecItem::GetBaseUnitNet() const
{
    if (CenyNetto)
        return Cena;
    return Cena / (PricingRate() / 100 + 1);
}

double TSpecItem::GetDiscountNet() const
{
    if (CenyNetto)
        return Cena * Ilosc - GetNet();
    return GetDiscountGross() - GetDiscountVAT();
}

double TSpecItem::GetDiscountGross() const
{
    if (CenyNetto)
        return GetDiscountNet() + GetDiscountVAT();
    return Cena * Ilosc - GetGross();
}

double TSpecItem::GetDiscountVAT() const
{
    const double p = Cena;
    const double q = Ilosc;
    const double v = PricingRate();
    double undiscounted;
    if (CenyNetto)
        undiscounted = RoundMoney(v * (p * q) / 100);
    else
        undiscounted = RoundMoney(v * (p * q * 100) / (v + 100) / 100);
    return undiscounted - GetVAT();
}
