// Qt's own texts come in Polish whatever the system's language.
#include "platform/ui/PolishLanguage.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

// An English system; the translations and the locale are taken back afterwards.
class PolishLanguage : public ::testing::Test {
protected:
    // The default locale is saved and replaced with US English, so any Polish text must come from
    // usePolishLanguage and not from the locale.
    void SetUp() override
    {
        previous = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Fails with a readable message when Qt's Polish translation files cannot be loaded.
        ASSERT_TRUE(ui::usePolishLanguage(*qApp)) << "Qt's Polish translations are not installed";
    }
    void TearDown() override
    {
        // Only translators parented to qApp are found here; each is uninstalled and then deleted.
        for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
        QLocale::setDefault(previous);
    }
    QLocale previous;
};

} // namespace

TEST_F(PolishLanguage, CalendarPopupOfADateControlNamesMonthsAndDaysInPolish)
{
    QDateEdit edit;
    edit.setCalendarPopup(true);
    // Selecting 2 December makes the month button show December, which in Polish is "grudzień".
    edit.setDate(QDate(2024, 12, 2));
    QCalendarWidget* calendar = edit.calendarWidget();
    ASSERT_NE(calendar, nullptr);
    calendar->setSelectedDate(QDate(2024, 12, 2));

    // qt_calendar_monthbutton and qt_calendar_calendarview are the object names Qt gives to parts
    // of QCalendarWidget.
    auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), QString::fromUtf8("grudzień"));

    // The first row of the month view holds the day names.
    auto* days = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_NE(days, nullptr);
    QStringList names;
    for (int c = 0; c < days->model()->columnCount(); ++c)
        names << days->model()->index(0, c).data().toString();
    // The short day names are Polish, "pon." and "niedz.", and the English "Mon" is absent.
    EXPECT_TRUE(names.contains(QStringLiteral("pon."))) << names.join("|").toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("niedz."))) << names.join("|").toStdString();
    EXPECT_FALSE(names.contains(QStringLiteral("Mon")));
}

TEST_F(PolishLanguage, StandardDialogsSpeakPolish)
{
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // The & letter mark is removed before the caption is compared.
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove(u'&'), QStringLiteral("Anuluj"));

    QPrinter printer;
    // The print dialog's title and buttons must be translated too.
    QPrintDialog dialog(&printer);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Drukowanie"));
    QStringList buttons;
    // Every push button in the dialog is collected, so an untranslated "Cancel" anywhere would
    // show up.
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        buttons << b->text().remove(u'&');
    EXPECT_TRUE(buttons.contains(QStringLiteral("Anuluj"))) << buttons.join("|").toStdString();
    EXPECT_FALSE(buttons.contains(QStringLiteral("Cancel")));
}
