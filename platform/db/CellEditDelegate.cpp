#include "platform/db/CellEditDelegate.h"

#include "platform/db/EditableGridModel.h"
#include "platform/db/Table.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/NumberText.h"
#include "platform/ui/PolishFormat.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <cmath>

namespace db {

using Format = GridModel::Format;

CellEditDelegate::CellEditDelegate(QAbstractItemView* view, EditableGridModel* model)
    : QStyledItemDelegate(view), m_view(view), m_model(model), m_clickEdit(new QTimer(this))
{
    view->setItemDelegate(this);
    // Typing and a click on the current cell are handled here: the view's own
    // delayed edit after a click would swallow what is typed meanwhile.
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    view->installEventFilter(this);
    m_viewport = view->viewport();
    m_viewport->installEventFilter(this);
    m_clickEdit->setSingleShot(true);
    m_clickEdit->setInterval(QApplication::doubleClickInterval());
    connect(m_clickEdit, &QTimer::timeout, this, [this] {
        if (m_pressed.isValid() && m_pressed == m_view->currentIndex() && !m_editor)
            m_view->edit(m_pressed);
    });
}

QModelIndex CellEditDelegate::SourceIndex(const QModelIndex& viewIndex) const
{
    QModelIndex i = viewIndex;
    while (i.isValid() && i.model() != m_model) {
        const auto* proxy = qobject_cast<const QAbstractProxyModel*>(i.model());
        if (!proxy)
            return {};
        i = proxy->mapToSource(i);
    }
    return i;
}

void CellEditDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (PaintCell)
        PaintCell(painter, option, index);
    else
        QStyledItemDelegate::paint(painter, option, index);
}

QWidget* CellEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* e = new QLineEdit(parent);
    e->setFrame(false);
    const QModelIndex source = SourceIndex(index);
    const QString field = m_model->fieldOf(source.column());
    if (m_model->FormatOf(field) == Format::Text && m_model->table())
        e->setMaxLength(m_model->table()->fieldSize(field));
    else
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_editor = e;
    m_editIndex = index;
    connect(e, &QLineEdit::textEdited, this, [this] { EditRow(); });
    return e;
}

void CellEditDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    if (editor == m_editor) {
        m_editor = nullptr;
        m_editIndex = QPersistentModelIndex();
    }
    QStyledItemDelegate::destroyEditor(editor, index);
}

void CellEditDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* e = static_cast<QLineEdit*>(editor);
    // The row is shown again whenever one of its fields changes; what the
    // user has typed meanwhile stays.
    if (e->isModified())
        return;
    const QModelIndex source = SourceIndex(index);
    const QString field = m_model->fieldOf(source.column());
    const QVariant v = source.data(Qt::EditRole);
    if (v.isNull()) {
        e->clear();
        return;
    }
    switch (m_model->FormatOf(field)) {
    case Format::Integer:
        e->setText(QString::number(v.toLongLong()));
        break;
    case Format::Date:
        e->setText(ui::formatDate(v.toDate()));
        break;
    case Format::Number:
    case Format::Money:
        e->setText(ui::formatFloatF(v.toDouble(), 0, m_model->FormatOf(field) == Format::Money
                                                         ? 2 : m_model->DecimalsOf(field)));
        break;
    default:
        e->setText(v.toString());
        break;
    }
}

bool CellEditDelegate::ReadEditor(const QLineEdit* editor, const QModelIndex& source, QVariant* value,
                                  QString* error) const
{
    const QString text = editor->text();
    const QString trimmed = text.trimmed();
    const Format format = m_model->FormatOf(m_model->fieldOf(source.column()));
    const bool numeric = format == Format::Integer || format == Format::Number || format == Format::Money;
    if (!numeric && format != Format::Date) {
        *value = text;
        return true;
    }
    // An emptied number or date cell holds no value; the row's checks decide on that.
    if (trimmed.isEmpty()) {
        *value = QVariant();
        return true;
    }
    if (format == Format::Date) {
        const QDate date = ui::parseDate(trimmed);
        if (!date.isValid()) {
            *error = QString::fromUtf8("„%1” nie jest poprawną datą.").arg(trimmed);
            return false;
        }
        *value = date;
        return true;
    }
    double d = 0;
    if (!ui::readTypedNumber(trimmed, &d)) {
        *error = ui::notANumberMessage();
        return false;
    }
    if (format == Format::Integer) {
        if (d != std::trunc(d) || std::abs(d) > 2147483647.0) {
            *error = QString::fromUtf8("„%1” nie jest liczbą całkowitą.").arg(trimmed);
            return false;
        }
        *value = static_cast<int>(d);
    } else {
        *value = d;
    }
    return true;
}

bool CellEditDelegate::WriteEditor(QLineEdit* editor, const QModelIndex& viewIndex) const
{
    const QModelIndex source = SourceIndex(viewIndex);
    if (!source.isValid())
        return true;
    QVariant value;
    QString error;
    if (!ReadEditor(editor, source, &value, &error)) {
        if (!m_telling) {
            m_telling = true;
            ui::MessageBox::warning(error, ui::MessageBox::Button::Ok, QString(), m_view);
            m_telling = false;
        }
        return false;
    }
    const Table* t = m_model->table();
    // An unchanged cell leaves a row in browse as it is.
    if (t && !t->isEditing() && value == source.data(Qt::EditRole))
        return true;
    try {
        m_model->setData(source, value, Qt::EditRole);
    } catch (const DbError& e) {
        ui::MessageBox::error(e.message(), ui::MessageBox::Button::Ok, QString(), m_view);
        return false;
    }
    return true;
}

void CellEditDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    WriteEditor(static_cast<QLineEdit*>(editor), index);
}

void CellEditDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}

bool CellEditDelegate::CommitEdit()
{
    QLineEdit* e = m_editor;
    if (!e)
        return true;
    if (!WriteEditor(e, m_editIndex)) {
        e->setFocus();
        return false;
    }
    // Written already: closing must not write it a second time.
    e->setModified(false);
    emit closeEditor(e, QAbstractItemDelegate::NoHint);
    return true;
}

void CellEditDelegate::EditRow() const
{
    // Typing puts the row into edit at once, so that the navigator offers to
    // post or cancel it while the cell is still being edited.
    Table* t = m_model->table();
    if (!t || !t->isOpen() || t->isEditing() || !m_editIndex.isValid())
        return;
    if (SourceIndex(m_editIndex).row() != t->recNo() - 1)
        return;
    try {
        t->edit();
    } catch (const DbError& e) {
        ui::MessageBox::error(e.message(), ui::MessageBox::Button::Ok, QString(), m_view);
    } catch (const Abort&) {
    }
}

bool CellEditDelegate::StartTyping(const QString& text)
{
    const QModelIndex current = m_view->currentIndex();
    if (m_editor || !current.isValid() || !(current.flags() & Qt::ItemIsEditable))
        return false;
    m_clickEdit->stop();
    m_view->edit(current);
    if (!m_editor)
        return false;
    // The character typed replaces what the cell held.
    m_editor->setText(text);
    m_editor->setModified(true);
    EditRow();
    return true;
}

bool CellEditDelegate::ViewEvent(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        if (watched != m_view)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        const bool printable = !text.isEmpty() && text.at(0).isPrint()
                               && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        return printable && StartTyping(text);
    }
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex at = m_view->indexAt(mouse->position().toPoint());
        m_clickEdit->stop();
        m_pressed = mouse->button() == Qt::LeftButton && at.isValid() && at == m_view->currentIndex() && !m_editor
                        ? QPersistentModelIndex(at)
                        : QPersistentModelIndex();
        return false;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_pressed.isValid() && m_view->indexAt(mouse->position().toPoint()) == m_pressed)
            m_clickEdit->start();
        return false;
    }
    case QEvent::MouseButtonDblClick:
        m_clickEdit->stop();
        return false;
    default:
        return false;
    }
}

bool CellEditDelegate::EditorKey(QLineEdit* editor, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        // Text that is refused keeps the editor open with it.
        QVariant value;
        QString error;
        if (ReadEditor(editor, SourceIndex(m_editIndex), &value, &error))
            return false;
        m_telling = true;
        ui::MessageBox::warning(error, ui::MessageBox::Button::Ok, QString(), m_view);
        m_telling = false;
        return true;
    }
    default:
        return false;
    }
}

bool CellEditDelegate::eventFilter(QObject* watched, QEvent* event)
{
    // The filter still hears the view and its editor while they are being
    // destroyed (the view's children go last, the editor loses its focus as it
    // goes): compare with the pointers kept, never ask the view, and write
    // nothing from an editor whose class is already gone.
    if (watched == m_view || watched == m_viewport)
        return ViewEvent(watched, event);
    auto* editor = qobject_cast<QLineEdit*>(watched);
    if (!editor)
        return false;
    if (editor == m_editor && EditorKey(editor, event))
        return true;
    // While the user is told about refused text the editor loses the focus
    // to the message; that is no reason to write it.
    if (m_telling && event->type() == QEvent::FocusOut)
        return false;
    return QStyledItemDelegate::eventFilter(watched, event);
}

} // namespace db
