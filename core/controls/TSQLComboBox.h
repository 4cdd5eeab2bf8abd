#pragma once
// A drop-down list filled from its own query: each item is a name, optionally
// with an integer key, so a window shows names and stores keys. It can offer
// an extra first item for picking a value from elsewhere ("Inny z
// kartoteki...") and reports a completed choice through OnListPick when the
// list closes; a choice made with the keyboard alone fires nothing.
#include <QComboBox>
#include <QMap>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <stdexcept>

namespace db { class Query; }

// A named field is missing from the query; message() is the text to show.
class EFieldNotInQuery : public std::runtime_error
{
public:
    explicit EFieldNotInQuery(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

class TSQLComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TSQLComboBox(QWidget* parent = nullptr);
    ~TSQLComboBox() override;

    // The dictionary entry as the first item.
    bool AddDictionaryEntry() const { return m_addDictionaryEntry; }
    void SetAddDictionaryEntry(bool value) { m_addDictionaryEntry = value; }

    // Asked when the user picks the dictionary entry, with the key and text of
    // the last choice; what it returns becomes a new last item, selected. When
    // it returns them unchanged (the user gave up), the earlier item stays.
    std::function<void(TSQLComboBox* sender, int& aKeyValue, QString& aTextValue)> OnOtherFromDictionary;

    // Empty reads as "Inny z kartoteki...".
    QString OtherFromDictText() const;
    void SetOtherFromDictText(const QString& value) { m_otherFromDictText = value; }

    // The key of the selected item: -1 when nothing is selected, when the
    // items carry no keys or on the dictionary entry; 0 on the blank line.
    int KeyFieldValue() const;
    // -1 clears the selection; otherwise selects the item with that key
    // (none when no item has it).
    void SetKeyFieldValue(int value);

    // The connection the query runs on; empty is the program's own.
    QString DatabaseName() const { return m_databaseName; }
    void SetDatabaseName(const QString& value) { m_databaseName = value; }

    // An empty item after the dictionary entry and before the rows.
    bool InsertBlankLine() const { return m_insertBlankLine; }
    void SetInsertBlankLine(bool value) { m_insertBlankLine = value; }

    // Query field whose text is shown (any case).
    QString NameFieldView() const { return m_nameFieldView; }
    void SetNameFieldView(const QString& value) { m_nameFieldView = value; }
    // Query field holding the integer key; empty for a list without keys.
    QString NameKeyField() const { return m_nameKeyField; }
    void SetNameKeyField(const QString& value) { m_nameKeyField = value; }

    // :Name parameters of the statement (names without the colon).
    QVariantMap Params() const { return m_params; }
    void SetParams(const QVariantMap& value) { m_params = value; }
    void SetParam(const QString& name, const QVariant& value) { m_params[name] = value; }

    // Select the first item after filling.
    bool SetItemIndex() const { return m_setItemIndex; }
    void SetSetItemIndex(bool value) { m_setItemIndex = value; }

    QStringList SQL() const { return m_sql; }
    void SetSQL(const QStringList& value);

    // %Name macros of the statement: SQL text written in the code only.
    QMap<QString, QString> Macros() const { return m_macros; }
    void SetMacros(const QMap<QString, QString>& value) { m_macros = value; }
    void SetMacro(const QString& name, const QString& sqlText) { m_macros[name] = sqlText; }

    // Fired when a choice is completed in the open list.
    std::function<void(TSQLComboBox* sender)> OnListPick;
    // Fired when the user selects an item, with or without the list.
    std::function<void(TSQLComboBox* sender)> OnClick;

    // The text of the last completed choice.
    QString SelectedText() const { return m_selectedText; }

    // Fills the items from the query. EFieldNotInQuery when NameFieldView or
    // NameKeyField is not a field of it (the items are left as they were);
    // database errors (db::DbError) pass to the caller.
    void LoadItems();

    void showPopup() override;

protected:
    virtual void ListPick();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CloseUp();
    int ItemKey(int index) const;
    void CheckField(const db::Query& query, const QString& name) const;

    bool m_addDictionaryEntry = false;
    QString m_otherFromDictText;
    int m_keyFieldValue = -1;
    QString m_databaseName;
    bool m_insertBlankLine = false;
    QString m_nameFieldView;
    QString m_nameKeyField;
    QVariantMap m_params;
    bool m_setItemIndex = false;
    QStringList m_sql;
    QMap<QString, QString> m_macros;
    QString m_selectedText;

    QWidget* m_popup = nullptr;
    bool m_popupOpen = false;
    int m_indexBeforePopup = -1;
    bool m_inCloseUp = false;
};
