/*
 * Helpers that get typed input into a dataset and report refusals. dialogsFor walks up the parent
 * chain to a TmstMaster and uses its context's dialogs, and refuse shows a warning there or logs
 * it. commitFocused finds the nearest commitTyped() on the focused widget's chain and calls it
 * through guarded, which turns exceptions into refusals. limitToField caps a line edit at the
 * field's size and can strip characters that RowCodec reports as unencodable.
 */
#include "forms/TypedInput.h"

#include "db/Dataset.h"
#include "db/RowCodec.h"
#include "forms/Dialogs.h"
#include "forms/mstMaster.h"
#include "system/Context.h"

#include <QApplication>
#include <QLineEdit>
#include <QMetaMethod>
#include <QtDebug>

#include <exception>

namespace typedinput {

Dialogs* dialogsFor(const QWidget* control) {
    // The walk does not stop at window boundaries; it climbs until the chain ends.
    for (const QWidget* w = control; w; w = w->parentWidget())
        if (const auto* base = qobject_cast<const TmstMaster*>(w)) return base->context().dialogs;
    return nullptr;
}

void refuse(const QWidget* control, const QString& message) {
    if (Dialogs* d = dialogsFor(control))
        d->message(message, Dialogs::Kind::Warning);
    else
        qWarning().noquote() << message;
}

bool commitFocused(QWidget* window) {
    QWidget* focus = QApplication::focusWidget();
    // There is nothing to hand over when nothing has focus or the focus is in another window, so
    // the action may go on.
    if (!focus || !window || focus->window() != window->window()) return true;
    for (QWidget* w = focus; w; w = w->parentWidget()) {
        // The nearest widget that declares commitTyped() answers, and the search stops at the
        // first window.
        const int method = w->metaObject()->indexOfMethod("commitTyped()");
        if (method >= 0) {
            return guarded(w, [&] {
                // If the invocation itself fails, ok stays true and the action is not stopped.
                bool ok = true;
                w->metaObject()->method(method).invoke(w, Qt::DirectConnection,
                                                       Q_RETURN_ARG(bool, ok));
                return ok;
            });
        }
        if (w->isWindow()) break;
    }
    return true;
}

bool guarded(const QWidget* control, const std::function<bool()>& step) {
    try {
        return step();
    } catch (const std::exception& e) {
        // The exception's message is decoded as local 8-bit text.
        refuse(control, QStringLiteral("O valor digitado não pôde ser aceito: %1")
                            .arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        refuse(control, QStringLiteral("O valor digitado não pôde ser aceito."));
    }
    return false;
}

void limitToField(QLineEdit* edit, Dataset* dataset, int field, bool codePage) {
    const bool text = dataset && field >= 0 && field < dataset->fieldCount() &&
                      dataset->fieldDef(field).type == FieldType::String;
    const int size = text ? dataset->fieldDef(field).size : 0;
    // 32767 is QLineEdit's default maximum length. For example, a String field of size 40 limits
    // the edit to 40, while a non-text field or an edit with an input mask leaves it at 32767.
    edit->setMaxLength(size > 0 && edit->inputMask().isEmpty() ? size : 32767);
    // The property records that the filter is connected, so repeated calls do not stack handlers.
    if (!codePage || edit->property("kestrelCodePage").toBool()) return;
    edit->setProperty("kestrelCodePage", true);
    // Typed or pasted: a character the code page lacks would be stored as "?".
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& typed) {
        const QString bad = RowCodec::unencodable(typed);
        if (bad.isEmpty()) return;
        QString kept = typed;
        int caret = edit->cursorPosition();
        for (qsizetype at = kept.indexOf(bad); at >= 0; at = kept.indexOf(bad)) {
            kept.remove(at, bad.size());
            // The caret moves back only for removals before it: two removed one-character
            // occurrences before the caret move it back by 2.
            if (at < caret) caret -= int(bad.size());
        }
        // Other characters the code page lacks go with it.
        for (QString more = RowCodec::unencodable(kept); !more.isEmpty();
             more = RowCodec::unencodable(kept))
            kept.remove(more);
        edit->setText(kept);
        edit->setCursorPosition(std::max(0, caret));
        refuse(edit,
               QStringLiteral("O caractere \"%1\" não pode ser gravado neste campo.").arg(bad));
        // setText does not emit textEdited, so it is re-emitted. The nested call finds nothing
        // unencodable and returns at once.
        emit edit->textEdited(kept); // the control writes what is left
    });
}

} // namespace typedinput
