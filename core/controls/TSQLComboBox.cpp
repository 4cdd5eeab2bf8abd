/*
 * Fills a combo box from a query of names with optional integer keys and turns the closing of its
 * drop-down list into a completed choice. LoadItems runs the query and rebuilds the items.
 * showPopup remembers the current index, and the event filter sees the pop-up hide. CloseUp is
 * queued so that it runs after the pick has been applied. It stores the chosen text and key, or
 * asks OnOtherFromDictionary for them when the dictionary entry was picked, and then calls
 * ListPick. KeyFieldValue and SetKeyFieldValue map between item positions and keys, skipping the
 * dictionary entry.
 */
#include "core/controls/TSQLComboBox.h"

#include "platform/db/Query.h"
#include "platform/ui/WaitCursor.h"

#include <QAbstractItemView>
#include <QEvent>

TSQLComboBox::TSQLComboBox(QWidget* parent)
    : QComboBox(parent)
{
    // The list's pop-up window: its hiding is the close-up of the list,
    // however it was closed (a pick, Escape, a click elsewhere).
    m_popup = view()->window();
    m_popup->installEventFilter(this);
    // activated is emitted for the user's choices, not for setCurrentIndex, so LoadItems and
    // SetKeyFieldValue never trigger OnClick.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int) {
        if (OnClick)
            OnClick(this);
    });
}

TSQLComboBox::~TSQLComboBox() = default;

QString TSQLComboBox::OtherFromDictText() const
{
    return m_otherFromDictText.isEmpty() ? QStringLiteral("Inny z kartoteki...") : m_otherFromDictText;
}

void TSQLComboBox::SetSQL(const QStringList& value)
{
    if (value != m_sql)
        m_sql = value;
}

int TSQLComboBox::ItemKey(int index) const
{
    const QVariant key = itemData(index);
    if (key.isValid())
        return key.toInt();
    // The blank line and items added without a key carry 0 in a keyed list.
    return m_nameKeyField.isEmpty() ? -1 : 0;
}

int TSQLComboBox::KeyFieldValue() const
{
    const int index = currentIndex();
    // Item 0 is the dictionary entry when it is enabled, and it has no key of its own.
    if (index < 0 || (m_addDictionaryEntry && index == 0))
        return -1;
    return ItemKey(index);
}

void TSQLComboBox::SetKeyFieldValue(int value)
{
    if (value == -1) {
        setCurrentIndex(-1);
        m_keyFieldValue = -1;
        return;
    }
    int found = -1;
    // The dictionary entry is skipped because in a keyed list it would read as key 0, like the
    // blank line.
    for (int i = m_addDictionaryEntry ? 1 : 0; i < count(); ++i)
        if (ItemKey(i) == value) {
            found = i;
            break;
        }
    setCurrentIndex(found);
    // When no item has the key, the selection is cleared, but m_keyFieldValue and m_selectedText
    // keep the previous choice.
    if (found < 0)
        return;
    m_selectedText = itemText(found);
    if (isEditable())
        setEditText(m_selectedText);
    m_keyFieldValue = value;
}

void TSQLComboBox::CheckField(const db::Query& query, const QString& name) const
{
    if (!query.hasField(name))
        throw EFieldNotInQuery(QStringLiteral("Pola ") + name + QStringLiteral(" nie ma w SQL"));
}

void TSQLComboBox::LoadItems()
{
    ui::WaitCursor wait;
    db::Database& database = m_databaseName.isEmpty() ? db::Database::main()
                                                      : db::Database::require(m_databaseName);
    db::Query query(database);
    query.setSql(m_sql);
    for (auto it = m_macros.cbegin(); it != m_macros.cend(); ++it)
        query.setMacro(it.key(), it.value());
    for (auto it = m_params.cbegin(); it != m_params.cend(); ++it)
        query.setParam(it.key(), it.value());
    query.open();

    // Both fields are checked before the list is touched, so a bad query
    // leaves the old items in place.
    CheckField(query, m_nameFieldView);
    const bool keyed = !m_nameKeyField.isEmpty();
    if (keyed)
        CheckField(query, m_nameKeyField);

    QStringList names;
    QVariantList keys;
    for (query.first(); !query.eof(); query.next()) {
        names << query.asString(m_nameFieldView);
        keys << (keyed ? QVariant(query.asInt(m_nameKeyField)) : QVariant());
    }
    query.close();

    // Adding to the emptied list makes its first item current, so the selection is reset to -1
    // afterwards. With SetItemIndex on, item 0 is then the dictionary entry or the blank line when
    // those are enabled.
    const bool blocked = blockSignals(true);
    clear();
    if (m_addDictionaryEntry)
        addItem(OtherFromDictText());
    if (m_insertBlankLine)
        addItem(QString());
    for (int i = 0; i < names.size(); ++i)
        addItem(names[i], keys[i]);
    blockSignals(blocked);
    setCurrentIndex(-1);
    if (m_setItemIndex && count() > 0)
        setCurrentIndex(0);
}

void TSQLComboBox::showPopup()
{
    // Remembered so that CloseUp can restore it when the dictionary entry is dismissed.
    m_indexBeforePopup = currentIndex();
    m_popupOpen = true;
    QComboBox::showPopup();
}

bool TSQLComboBox::eventFilter(QObject* watched, QEvent* event)
{
    // The list hides before the picked item is made current: the close-up
    // is handled once the pick has been applied.
    if (watched == m_popup && event->type() == QEvent::Hide && m_popupOpen) {
        m_popupOpen = false;
        QMetaObject::invokeMethod(this, [this] { CloseUp(); }, Qt::QueuedConnection);
    }
    return QComboBox::eventFilter(watched, event);
}

void TSQLComboBox::CloseUp()
{
    // A nested call made while CloseUp runs, for example from a callback, returns at once; Reset
    // clears the flag on every return path.
    if (m_inCloseUp)
        return;
    m_inCloseUp = true;
    struct Reset { bool& flag; ~Reset() { flag = false; } } reset{m_inCloseUp};

    const int index = currentIndex();
    if (index < 0)
        return;
    if (!m_addDictionaryEntry || index != 0) {
        m_selectedText = itemText(index);
        m_keyFieldValue = m_nameKeyField.isEmpty() ? -1 : ItemKey(index);
    } else {
        // The callback starts from the last completed choice. For example, with 5/"A" it may
        // return 7/"B", and then "B" is appended with key 7 and selected.
        int key = m_keyFieldValue;
        QString text = m_selectedText;
        if (OnOtherFromDictionary)
            OnOtherFromDictionary(this, key, text);
        if (OnOtherFromDictionary && (key != m_keyFieldValue || text != m_selectedText)) {
            addItem(text, key);
            setCurrentIndex(count() - 1);
            m_keyFieldValue = key;
            m_selectedText = text;
        } else {
            // Nothing was picked: the dictionary entry is no choice of its own.
            setCurrentIndex(m_indexBeforePopup);
        }
    }
    if (isEditable())
        setEditText(m_selectedText);
    // Also fires after a dismissed dictionary pick, once the earlier item has been restored.
    ListPick();
}

void TSQLComboBox::ListPick()
{
    if (OnListPick)
        OnListPick(this);
}
