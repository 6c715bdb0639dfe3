#include "ui/request_list.h"

#include <QAccessibleWidget>

namespace quillnest {
namespace {

// Qt's general widget interface: the list's parts in a range-checked list.
QAccessibleInterface* requestListAccessible(const QString& className, QObject* object) {
    if (className != QLatin1String(RequestList::staticMetaObject.className()) || !object || !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Client);
}

} // namespace

RequestList::RequestList(QWidget* parent)
    : QScrollArea(parent) {
    QAccessible::installFactory(&requestListAccessible);
}

} // namespace quillnest
