/*
 * Builds the layout designer window. The header and footer pages (TPaperView over TPaper) sit in a
 * scroll area with the item table (TDocSpec) between them, next to a column of tools and a menu of
 * stored layouts read from the DOCSETUP table. A layout is stored under a base number: its four
 * parts go to PageNo base+1..base+4, and its menu entry is the PageNo 0 row whose ObjectNo is the
 * base. ActivePage is whichever of the header or footer the tools act on, and Activated switches
 * it. PatternBase and m_tag hold the edited layout's base and its menu index. The modified marks
 * of the four parts decide when to ask about saving before switching, creating or closing.
 */
#include "printing/designer/TfrmDocConfig.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"
#include "core/controls/TListBitBtn.h"
#include "printing/designer/TPrnObjPropDlg.h"
#include "printing/designer/TdlgColumnProp.h"
#include "printing/designer/TdlgPageSize.h"
#include "printing/designer/TfrmAlign.h"
#include "platform/ui/WindowPlacement.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using ui::MessageBox;
using Button = ui::MessageBox::Button;

// Static, so the last layout name stays set across designer windows.
QString TfrmDocConfig::PatternName;

namespace {

const QString kSaveQuestion = QStringLiteral("Czy zapisać parametry dokumentu ?");
const QString kLoadStandard = QStringLiteral("Czy załadować dokument standardowy ?");
const MessageBox::Buttons kYesNoHelp = MessageBox::Buttons(Button::Yes) | Button::No | Button::Help;
// The designer's questions: their help button opens the designer's page.
Button askWithHelp(QWidget* designer, const QString& text)
{
    // Passing kHelpContext makes the Help button open the designer's page.
    return MessageBox::show(MessageBox::Kind::Confirmation, text, kYesNoHelp, QString(), designer, Button::None,
                            TfrmDocConfig::kHelpContext);
}
const MessageBox::Buttons kYesNoCancel = MessageBox::Buttons(Button::Yes) | Button::No | Button::Cancel;

} // namespace

TfrmDocConfig::TfrmDocConfig(TDocument& doc, QWidget* parent) : QDialog(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("TfrmDocConfig"));
    setProperty("helpContext", kHelpContext);
    ui::PlaceOnShow(*this, ui::Placement::BesideMain);
    m_doc.LayoutTable = QStringLiteral("DocSetup");
    Table1 = std::make_unique<db::Table>(QStringLiteral("DOCSETUP"));

    auto* tools = new QWidget(this);
    auto* toolsLayout = new QVBoxLayout(tools);
    toolsLayout->setContentsMargins(2, 2, 2, 2);
    toolsLayout->setSpacing(2);
    // Each call appends a text-only button to the tool column, so the order of the calls is the
    // order on screen.
    auto tool = [&](QToolButton*& b, const char* name, const QString& text, const QString& hint) {
        b = new QToolButton(tools);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(hint);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        toolsLayout->addWidget(b);
        return b;
    };
    tool(btnSelect, "btnSelect", QStringLiteral("Wskaźnik"), QStringLiteral("Zaznaczanie i przesuwanie obiektów"));
    tool(btnAddEmptyFrame, "btnAddEmptyFrame", QStringLiteral("Ramka"), QStringLiteral("Dodaj ramkę (Shift – kilka)"));
    tool(btnAddTextFrame, "btnAddTextFrame", QStringLiteral("Tekst"), QStringLiteral("Dodaj tekst (Shift – kilka)"));
    tool(btnAddLTextFrame, "btnAddLTextFrame", QStringLiteral("Tekst z etykietą"),
         QStringLiteral("Dodaj tekst z etykietą (Shift – kilka)"));
    tool(btnAddPictureFrame, "btnAddPictureFrame", QStringLiteral("Grafika"), QStringLiteral("Dodaj grafikę (Shift – kilka)"));
    tool(btnAddCalculFrame, "btnAddCalculFrame", QStringLiteral("Obliczeniowy"),
         QStringLiteral("Dodaj wartość obliczaną (Shift – kilka)"));
    // The exclusive group makes the pointer and the five kind buttons act as radio buttons, so
    // checking btnSelect unchecks any kind button.
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    QToolButton* kindTools[] = {btnAddEmptyFrame, btnAddTextFrame, btnAddLTextFrame, btnAddPictureFrame, btnAddCalculFrame};
    btnSelect->setCheckable(true);
    btnSelect->setChecked(true);
    group->addButton(btnSelect);
    // Choosing the pointer leaves insert mode and resets ReturnToPointer, cancelling any sticky
    // insertion that Shift started.
    connect(btnSelect, &QToolButton::clicked, this, [this] {
        if (ActivePage)
            ActivePage->SetInsertMode(false);
        ReturnToPointer = true;
    });
    // The kind index 0..4 follows kindTools. It is kept in the "objectKind" property, which
    // eventFilter uses to recognise these buttons and read the kind back.
    for (int kind = 0; kind < 5; ++kind) {
        QToolButton* b = kindTools[kind];
        b->setCheckable(true);
        b->setProperty("objectKind", kind);
        // The filter sees the Shift state of a press and the double clicks, which the clicked
        // signal does not carry.
        b->installEventFilter(this);
        group->addButton(b);
        connect(b, &QToolButton::clicked, this, [this, kind] { ToolClicked(kind); });
    }
    tool(btnBring2Front, "btnBring2Front", QStringLiteral("Na wierzch"), QStringLiteral("Przenieś na wierzch"));
    tool(btnSend2Back, "btnSend2Back", QStringLiteral("Pod spód"), QStringLiteral("Przenieś pod spód"));
    tool(btnFrameProperty, "btnFrameProperty", QStringLiteral("Właściwości"), QStringLiteral("Właściwości obiektu"));
    tool(btnSelectAll, "btnSelectAll", QStringLiteral("Zaznacz wszystko"), QStringLiteral("Zaznacz wszystkie obiekty"));
    tool(btnDelete, "btnDelete", QStringLiteral("Usuń"), QStringLiteral("Usuń zaznaczone obiekty"));
    tool(btnAlignPalette, "btnAlignPalette", QStringLiteral("Wyrównanie"), QStringLiteral("Paleta wyrównania"));
    tool(btnFill, "btnFill", QStringLiteral("Wypełnij ..."), QStringLiteral("Wypełnij teksty"));
    tool(btnLoadPage, "btnLoadPage", QStringLiteral("Standard ..."), QStringLiteral("Załaduj dokument standardowy"));
    tool(btnSavePage, "btnSavePage", QStringLiteral("Zapisz ..."), QStringLiteral("Zapisz układ dokumentu"));
    tool(btnSaveAsDefa, "btnSaveAsDefa", QStringLiteral("Zapisz jako standard..."),
         QStringLiteral("Zapisz jako dokument standardowy"));
    ListBitBtn1 = new TListBitBtn(tools);
    ListBitBtn1->setObjectName(QStringLiteral("ListBitBtn1"));
    ListBitBtn1->setText(QStringLiteral("Typ"));
    ListBitBtn1->SetItemChecked(true);
    toolsLayout->addWidget(ListBitBtn1);
    tool(BitBtn2, "BitBtn2", QStringLiteral("VAT"), QStringLiteral("Podsumowanie VAT"));
    toolsLayout->addStretch();
    tool(BitBtn1, "BitBtn1", QStringLiteral("Zamknij"), QStringLiteral("Zamknij okno"));
    // Checkable so that toggled reports whether the palette should be shown or hidden.
    btnAlignPalette->setCheckable(true);

    m_scroll = new QScrollArea(this);
    m_frame = new QWidget;
    m_frame->setObjectName(QStringLiteral("Bevel1"));
    // The header and footer views draw the Header and Footer members, with the item table between
    // them on the same frame.
    Page1 = new TPaperView(&Header, m_frame);
    Page1->setObjectName(QStringLiteral("Page1"));
    Page2 = new TDocSpec(m_frame);
    Page2->setObjectName(QStringLiteral("Page2"));
    Page3 = new TPaperView(&Footer, m_frame);
    Page3->setObjectName(QStringLiteral("Page3"));
    m_scroll->setWidget(m_frame);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(tools);
    layout->addWidget(m_scroll, 1);

    // Both pages share one setup and read from the same table and named values.
    for (TPaper* page : {&Header, &Footer}) {
        page->UseDefaultCharset = true;
        page->LabeledTextOnly = true;
        page->dlgAlignCaption = QStringLiteral("Wyrównanie");
        page->dlgFillCaption = QStringLiteral("Wypełnienie tekstów");
        page->DataSet = Table1.get();
        page->ValueList = m_doc.Values.get();
    }
    Page2->UseDefaultCharset = true;
    // The column dialog is told the page width and the width the other columns take. Execute's
    // result is passed back to the item table.
    Page2->SetColumnDialog([this](TColumnProperty& column, const QString& caption, double pageWidth, double others) {
        TdlgColumnProp dlg(this);
        dlg.setWindowTitle(caption);
        dlg.HelpContext = TDocSpec::HelpContextId;
        dlg.AvailableWidth = pageWidth;
        dlg.OtherWidth = others;
        return dlg.Execute(column);
    });
    Page2->DataSet = Table1.get();
    Summary.Table = Table1.get();
    // Only one page is active at a time, and the header starts as the active one.
    Footer.PageActive = false;
    ActivePage = Page1;
    for (TPaperView* view : {Page1, Page3}) {
        TPaper* page = view->Paper();
        // After an object is placed, the pointer comes back and insert mode ends, unless Shift was
        // held on the tool (ReturnToPointer false). In that case the tool stays armed for more
        // objects.
        page->AfterAdd = [this] {
            if (ReturnToPointer) {
                PressPointer();
                ActivePage->SetInsertMode(false);
            }
        };
        page->AfterActivate = [this, view] { Activated(view); };
        view->ShowProperties = [this](TPrintedObject& object) { return TPrnObjPropDlg::FrameProperty(object, this); };
        connect(view, &TPaperView::PageDoubleClicked, this, [this, view] { PageDoubleClicked(view); });
        // A header or footer that changes size pushes the item table and footer down.
        connect(view, &TPaperView::PageResized, this, &TfrmDocConfig::Relayout);
    }

    connect(btnBring2Front, &QToolButton::clicked, this, [this] { ActivePage->BringSelectedToFront(); });
    connect(btnSend2Back, &QToolButton::clicked, this, [this] { ActivePage->SendSelectedToBack(); });
    connect(btnFrameProperty, &QToolButton::clicked, this, [this] { ActivePage->SelectedProperties(); });
    connect(btnSelectAll, &QToolButton::clicked, this, [this] { ActivePage->SelectAll(); });
    connect(btnDelete, &QToolButton::clicked, this, [this] { ActivePage->DeleteSelected(); });
    // toggled carries the new state, so the same button both opens and closes the palette.
    connect(btnAlignPalette, &QToolButton::toggled, this, [this](bool down) {
        if (down)
            ActivePage->ShowAlignPalette();
        else
            ActivePage->HideAlignPalette();
    });
    connect(btnFill, &QToolButton::clicked, this, [this] { ActivePage->FillTexts(); });
    connect(btnLoadPage, &QToolButton::clicked, this, [this] {
        if (askWithHelp(this, kLoadStandard) != Button::Yes)
            return;
        // This copies the standard layout (base 0) into the window and marks every part modified,
        // so a save writes the copy under PatternBase rather than leaving it unsaved.
        LoadLayout(0);
        SetAllModified(true);
    });
    connect(btnSavePage, &QToolButton::clicked, this, [this] { SaveLayout(PatternBase); });
    // Saving as standard writes the current contents over base 0.
    connect(btnSaveAsDefa, &QToolButton::clicked, this, [this] {
        if (askWithHelp(this, QStringLiteral("Czy zapisać bieżący dokument jako nowy standard ?"))
            == Button::Yes)
            SaveLayout(0);
    });
    connect(BitBtn2, &QToolButton::clicked, this, [this] { Summary.Edit(this); });
    // Closing through accept passes through done(), which asks about unsaved changes first.
    connect(BitBtn1, &QToolButton::clicked, this, &QDialog::accept);
    ListBitBtn1->OnChange = [this](TListBitBtn*) { LayoutMenuChanged(); };

    // Startup opens the table, fills the menu, picks the first entry and loads it. m_tag records
    // the index the loaded layout came from. If the menu is empty, ItemObject(0) gives base 0.
    Table1->open();
    FillMenu();
    ListBitBtn1->SetItemIndex(0);
    m_tag = 0;
    PatternBase = ItemObject(0);
    LoadLayout(PatternBase);
    PatternName = ItemText(0);
    UpdateCaption();
    resize(980, 700);
}

TfrmDocConfig::~TfrmDocConfig()
{
    // These are the same calls done() makes, here also covering destruction without done().
    Page1->HideAlignPalette();
    Page3->HideAlignPalette();
}

bool TfrmDocConfig::eventFilter(QObject* watched, QEvent* event)
{
    auto* b = qobject_cast<QToolButton*>(watched);
    // Only the five kind buttons carry "objectKind". Every event is passed on, so the button still
    // produces its clicked signal.
    if (b && b->property("objectKind").isValid()) {
        if (event->type() == QEvent::MouseButtonPress) {
            // A press with Shift keeps the tool armed after each placement, and a press without
            // Shift returns to the pointer after one.
            ReturnToPointer = !(static_cast<QMouseEvent*>(event)->modifiers() & Qt::ShiftModifier);
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            ToolDoubleClicked(b->property("objectKind").toInt());
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmDocConfig::ToolClicked(int kind)
{
    // A double click arrives as press, release (clicked), double click, release (clicked again).
    // The second clicked comes after ToolDoubleClicked has already added the object. The flag
    // makes that click restore the pointer instead of arming insert mode again.
    if (InsertedByDoubleClick) {
        PressPointer();
        ActivePage->SetInsertMode(false);
        InsertedByDoubleClick = false;
        return;
    }
    // Otherwise the page is armed to insert this kind at the next click on it.
    ActivePage->InsertKind = kind;
    ActivePage->SetInsertMode(true);
}

void TfrmDocConfig::ToolDoubleClicked(int kind)
{
    // A double click places one object at once without a click on the page. Setting
    // ReturnToPointer makes AfterAdd restore the pointer afterwards.
    ReturnToPointer = true;
    ActivePage->InsertKind = kind;
    ActivePage->DeselectAll();
    ActivePage->AddObject();
    InsertedByDoubleClick = true;
}

void TfrmDocConfig::PressPointer()
{
    // setChecked emits toggled but not clicked, so btnSelect's handler does not run. Callers end
    // insert mode themselves.
    btnSelect->setChecked(true);
}

void TfrmDocConfig::Activated(TPaperView* page)
{
    // There are only two views, so the one not activated is the other one.
    TPaperView* other = page == Page1 ? Page3 : Page1;
    other->SetPageActive(false);
    // An open align palette follows the activation and moves to the newly active page.
    if (other->AlignPalette()) {
        other->HideAlignPalette();
        page->ShowAlignPalette();
    }
    // Insert mode is ended on the page being left before ActivePage changes.
    if (ActivePage)
        ActivePage->SetInsertMode(false);
    ReturnToPointer = true;
    PressPointer();
    ActivePage = page;
    page->Paper()->UseDefaultCharset = true;
}

void TfrmDocConfig::PageDoubleClicked(TPaperView* view)
{
    TdlgPageSize dlg(this);
    // The title depends on the view clicked. The sizes are written back only when the dialog is
    // accepted.
    dlg.setWindowTitle(view == Page1 ? QStringLiteral("Rozmiar nagłówka") : QStringLiteral("Rozmiar stopki"));
    dlg.SetSize(view->Paper()->PaperWidth(), view->Paper()->PaperHeight());
    if (dlg.exec() != QDialog::Accepted)
        return;
    view->Paper()->SetPaperWidth(dlg.WidthMM());
    view->Paper()->SetPaperHeight(dlg.HeightMM());
}

void TfrmDocConfig::Relayout()
{
    Page1->move(0, 0);
    // The item table's width follows its page width in pixels, at least 200, and its height is
    // fixed at 160. For example, 190 mm at 3.78 px/mm gives 718 px.
    Page2->setFixedSize(std::max(200, int(Page2->PageWidth * Page2->PixelsPerMM)), 160);
    Page2->move(0, Page1->height() + 10);
    // geometry().bottom() is y + height - 1, so +11 keeps the same 10 px gap as above the item
    // table.
    Page3->move(0, Page2->geometry().bottom() + 11);
    const int right = std::max({Page1->geometry().right(), Page2->geometry().right(), Page3->geometry().right()});
    // The frame covers the rightmost and lowest page plus a 10 px margin, so the scroll area can
    // reach everything.
    m_frame->resize(right + 10, Page3->geometry().bottom() + 10);
}

void TfrmDocConfig::UpdateCaption()
{
    setWindowTitle(QStringLiteral("Edycja układu dokumentu [") + PatternName + QStringLiteral("]"));
}

void TfrmDocConfig::FillMenu()
{
    // Each item pairs a menu text with an object. Negative objects are the command entries handled
    // in LayoutMenuChanged, and the others are layout bases.
    m_doc.FillLayoutNames(m_items);
    QStringList texts;
    for (const auto& item : m_items)
        texts << item.first;
    ListBitBtn1->SetItems(texts);
}

int TfrmDocConfig::ItemObject(int index) const
{
    // An index out of range, such as -1, gives 0, the standard layout's base.
    return index >= 0 && index < m_items.size() ? m_items[index].second : 0;
}

QString TfrmDocConfig::ItemText(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index].first : QString();
}

bool TfrmDocConfig::IsModified()
{
    // The item table is asked through IsModified(), while the other parts are read from their
    // flags.
    const bool spec = Page2->IsModified();
    return Header.Modified || Footer.Modified || spec || Summary.Modified;
}

void TfrmDocConfig::SetAllModified(bool value)
{
    Header.Modified = value;
    Footer.Modified = value;
    Page2->Modified = value;
    Summary.Modified = value;
}

bool TfrmDocConfig::SaveLayout(int base)
{
    ui::WaitCursor wait;
    // The marks are taken before saving so they can be put back if any part throws.
    const bool m1 = Header.Modified, m2 = Page2->IsModified(), m3 = Footer.Modified, m4 = Summary.Modified;
    try {
        db::Transaction transaction;
        // The part order fixes the page numbers. For example, base 12 saves to pages 13, 14, 15
        // and 16, and base 0 to pages 1..4.
        Header.SavePage(base + 1);
        Page2->SavePage(base + 2);
        Footer.SavePage(base + 3);
        Summary.SavePage(base + 4);
        transaction.commit();
        return true;
    } catch (const std::exception&) {
        Header.Modified = m1;
        Page2->Modified = m2;
        Footer.Modified = m3;
        Summary.Modified = m4;
        MessageBox::error(QStringLiteral("Błąd zapisu strony !"), Button::Ok, QString(), this);
        return false;
    }
}

void TfrmDocConfig::LoadLayout(int base)
{
    ui::WaitCursor wait;
    Header.LoadPage(base + 1);
    Page2->LoadPage(base + 2);
    Footer.LoadPage(base + 3);
    Summary.LoadPage(base + 4);
    // The views are refreshed after their pages reload. Clearing the marks then makes a freshly
    // loaded layout count as unchanged.
    Page1->PageReloaded();
    Page3->PageReloaded();
    SetAllModified(false);
    // The loaded header and footer sizes may differ, so the pages are placed again.
    Relayout();
}

void TfrmDocConfig::DeleteDocPattern(int base)
{
    // For base 12, this deletes PageNo 13..16 and the menu row (PageNo 0, ObjectNo 12) in one
    // transaction. Errors propagate to the caller.
    db::Transaction transaction;
    db::Query q;
    q.add("DELETE FROM docsetup");
    q.add("WHERE PageNo=:ItemPageNo1");
    q.add("OR   PageNo=:ItemPageNo2");
    q.add("OR   PageNo=:ItemPageNo3");
    q.add("OR   PageNo=:ItemPageNo4");
    q.add("OR  (PageNo=:ItemNo AND ObjectNo=:ItemPageNo)");
    q.setParam("ItemPageNo", base);
    for (int i = 1; i <= 4; ++i)
        q.setParam(QStringLiteral("ItemPageNo%1").arg(i), base + i);
    q.setParam("ItemNo", 0);
    q.exec();
    transaction.commit();
    // The menu is rebuilt so the deleted layout disappears from it.
    FillMenu();
}

void TfrmDocConfig::LayoutMenuChanged()
{
    const int picked = ListBitBtn1->ItemIndex();
    const int p = ItemObject(picked);
    // Command entries are not layouts, so stay puts the menu back on the entry of the layout still
    // being edited.
    auto stay = [this] { ListBitBtn1->SetItemIndex(m_tag); };
    int target = p;

    if (p == -3) {   // "Zmień nazwę"
        stay();
        QString answer = PatternName;
        // An empty answer, whether cleared or left empty, is refused below, and nothing is
        // written.
        TDocument::PromptForName(this, QStringLiteral("Zmiana nazwy"), QStringLiteral("Nazwa"), answer);
        if (answer.isEmpty()) {
            MessageBox::error(QStringLiteral("Nazwa nie może być pusta!"), Button::Ok, QString(), this);
            return;
        }
        try {
            db::Query q;
            q.add("UPDATE DocSETUP  SET LabelText=:NewName");
            q.add("WHERE PageNo=0  AND ObjectNo=:ObjectNo");
            // The name is cut to its first 40 characters and written to the menu row of the layout
            // being edited.
            q.setParam("NewName", answer.left(40));
            q.setParam("ObjectNo", ItemObject(m_tag));
            q.exec();
        } catch (const std::exception& e) {
            MessageBox::error(QString::fromUtf8(e.what()), Button::Ok, QString(), this);
            return;
        }
        FillMenu();
        // The name is read back at the same index, which assumes the rebuilt menu keeps its order.
        PatternName = ItemText(m_tag);
        UpdateCaption();
        return;
    }

    if (p == -2) {   // "Nowy..."
        stay();
        if (IsModified()) {
            const Button b = MessageBox::warning(kSaveQuestion, kYesNoCancel, QString(), this);
            // Cancel, or a failed save after Yes, abandons creating the new layout. No discards
            // the changes.
            if (b == Button::Cancel || (b == Button::Yes && !SaveLayout(PatternBase)))
                return;
        }
        QString name;
        int base = 0;
        try {
            db::Transaction transaction;
            m_doc.NewLayoutName(name, this);
            db::Query max;
            max.add("select Max(ObjectNo) as MaxVal from DocSetup where PageNo = 0");
            max.open();
            // NewLayoutName runs first in the same transaction, and the new layout's base is then
            // read as the largest ObjectNo among the PageNo 0 rows.
            base = max.asInt("MaxVal");
            max.close();
            // Rows a crash may have left under the new base must not show up in it.
            db::Query clear;
            clear.add("delete from DocSetup where PageNo between :First and :Last");
            clear.setParam("First", base + 1);
            clear.setParam("Last", base + 4);
            clear.exec();
            transaction.commit();
        } catch (const GetNewNameCancelEx&) {
            return;
        } catch (const GetNewNameEx& e) {
            MessageBox::error(QString::fromUtf8(e.what()), Button::Ok, QString(), this);
            return;
        } catch (const std::exception& e) {
            MessageBox::error(QString::fromUtf8(e.what()), Button::Ok, QString(), this);
            return;
        }
        FillMenu();
        int index = 0;
        // The new layout's entry is found by its base. If it is not found, the first entry is
        // used.
        for (int i = 0; i < m_items.size(); ++i)
            if (m_items[i].second == base)
                index = i;
        ListBitBtn1->SetItemIndex(index);
        m_tag = index;
        PatternBase = base;
        // Yes copies the standard layout in and marks it modified, so the copy must be saved under
        // the new base. No starts from empty pages with nothing marked.
        target = askWithHelp(this, kLoadStandard) == Button::Yes ? 0 : -1;
        if (target == -1) {
            ui::WaitCursor wait;
            Header.Clear();
            Footer.Clear();
            Page2->Clear();
            Page1->PageReloaded();
            Page3->PageReloaded();
            SetAllModified(false);
        } else {
            LoadLayout(0);
            SetAllModified(true);
        }
        PatternName = ItemText(index);
        UpdateCaption();
        return;
    }

    if (p == -1) {   // "Usuń"
        stay();
        const int base = ItemObject(m_tag);
        if (askWithHelp(this, QStringLiteral("Czy usunąć wzór dokumentu ") + ItemText(m_tag) + QStringLiteral("?"))
            != Button::Yes)
            return;
        // This counts the PageNo 0 rows, that is, the stored layouts.
        db::Query count;
        count.add("SELECT ");
        count.add("Count (*) as Pozostalo ");
        count.add("FROM ");
        count.add("DocSetup");
        count.add("WHERE ");
        count.add("PageNo=0 ");
        count.add("GROUP BY");
        count.add("PageNo");
        count.open();
        const int left = count.asInt("Pozostalo");
        count.close();
        // The last remaining layout cannot be deleted.
        if (left < 2) {
            MessageBox::warning(
                QStringLiteral("Nie można usunąć wskazanego wzorca !\rProgram wymaga istnienia przynajmniej jednego."),
                Button::Ok, QString(), this);
            return;
        }
        // Base 0, the standard layout, cannot be deleted.
        if (base == 0) {
            MessageBox::warning(QStringLiteral("Nie można usunąć wzorca standardowego !"), Button::Ok, QString(), this);
            return;
        }
        db::Query used;
        // A layout referenced by a numbering series (NumeracjaStyl.KsztaltDok) cannot be deleted.
        used.add("select count(*) as Ile from NumeracjaStyl where KsztaltDok = :Base");
        used.setParam("Base", base);
        used.open();
        const int series = used.asInt("Ile");
        used.close();
        if (series > 0) {
            MessageBox::warning(QStringLiteral("Wzorzec jest używany przez serię numeracji.\rNie można go usunąć !"),
                                Button::Ok, QString(), this);
            return;
        }
        try {
            DeleteDocPattern(base);
        } catch (const std::exception& e) {
            MessageBox::error(QString::fromUtf8(e.what()), Button::Ok, QString(), this);
            return;
        }
        // After deletion the editor falls back to the first menu entry and loads it.
        ListBitBtn1->SetItemIndex(0);
        m_tag = 0;
        PatternBase = ItemObject(0);
        LoadLayout(PatternBase);
        SetAllModified(false);
        PatternName = ItemText(0);
        UpdateCaption();
        return;
    }

    // The standard layout is picked like any other: what is shown is what a
    // save writes, so it becomes the layout saved to, and the one left is
    // asked about first.
    if (target != PatternBase) {
        if (IsModified()) {
            const Button b = MessageBox::warning(kSaveQuestion, kYesNoCancel, QString(), this);
            if (b == Button::Cancel || (b == Button::Yes && !SaveLayout(PatternBase))) {
                stay();
                return;
            }
        }
        LoadLayout(target);
        PatternBase = target;
        PatternName = ItemText(picked);
        UpdateCaption();
    }
    // m_tag is updated even when the pick is the layout already open, so later command entries
    // return to it.
    m_tag = picked;
}

void TfrmDocConfig::keyPressEvent(QKeyEvent* event)
{
    // The Delete key removes the active page's selection instead of reaching QDialog.
    if (event->key() == Qt::Key_Delete) {
        ActivePage->DeleteSelected();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfrmDocConfig::CanClose()
{
    if (!IsModified())
        return true;
    // Yes closes only if the save succeeds, No closes and discards, and Cancel keeps the window
    // open.
    const Button b = MessageBox::warning(kSaveQuestion, kYesNoCancel, QString(), this);
    if (b == Button::Cancel)
        return false;
    if (b == Button::Yes)
        return SaveLayout(PatternBase);
    return true;
}

void TfrmDocConfig::done(int result)
{
    // Accept, reject and Esc all pass through done(), so every way of closing asks about unsaved
    // work.
    if (!CanClose())
        return;
    Page1->HideAlignPalette();
    Page3->HideAlignPalette();
    // Unchecking emits toggled(false), so the palette button's handler hides the palette once
    // more.
    btnAlignPalette->setChecked(false);
    QDialog::done(result);
}
