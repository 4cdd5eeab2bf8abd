#pragma once
// Editing the cells of a grid over an EditableGridModel in place (the view's
// model may be a proxy over it): a line editor shaped by the field's format,
// typed text read as a value of the field's kind (a number or a date refused
// with a Polish message when it is none), typing into a selected cell starts the
// edit with the character typed, and the cell being edited can be written
// into its row before the row is posted (a navigator button takes no focus,
// so the editor is still open when it is clicked).
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <functional>

class QAbstractItemView;
class QTimer;

namespace db {

class EditableGridModel;

class CellEditDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // Becomes the view's delegate and sets its edit triggers.
    CellEditDelegate(QAbstractItemView* view, EditableGridModel* model);

    // Draws a cell; unset, cells are drawn the standard way.
    std::function<void(QPainter*, const QStyleOptionViewItem&, const QModelIndex&)> PaintCell;

    // The editor open in the view, null when no cell is being edited.
    QLineEdit* Editor() const { return m_editor; }
    // Writes the text of the cell being edited into its row and closes the
    // editor. True when no cell is edited or the text was taken; false when it
    // was refused: the user has been told, the editor stays open with the text.
    bool CommitEdit();

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The value of the editor's text for the cell; false with the message
    // to show when the text is refused.
    bool ReadEditor(const QLineEdit* editor, const QModelIndex& source, QVariant* value, QString* error) const;
    bool WriteEditor(QLineEdit* editor, const QModelIndex& viewIndex) const;
    QModelIndex SourceIndex(const QModelIndex& viewIndex) const;
    void EditRow() const;
    bool StartTyping(const QString& text);
    bool ViewEvent(QObject* watched, QEvent* event);
    bool EditorKey(QLineEdit* editor, QEvent* event);

    QAbstractItemView* m_view;
    QWidget* m_viewport;
    EditableGridModel* m_model;
    mutable QPointer<QLineEdit> m_editor;
    mutable QPersistentModelIndex m_editIndex;
    // A click on the current cell starts its edit unless a double click or typing comes first.
    QTimer* m_clickEdit;
    QPersistentModelIndex m_pressed;
    mutable bool m_telling = false;
};

} // namespace db
