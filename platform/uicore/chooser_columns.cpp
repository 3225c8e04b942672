/*
 * Proxy over a QFileSystemModel that rewrites the display text of three columns in Chinese locale
 * form. File sizes use traditional units with one decimal, a folder's type becomes a fixed Chinese
 * label, and modification times read year/month/day hour:minute. Every other role, column or
 * source model passes through unchanged.
 */
#include "uicore/chooser_columns.h"

#include <QDateTime>
#include <QFileSystemModel>
#include <QLocale>

namespace uicore {

QVariant ChineseChooserColumns::data(const QModelIndex& index, int role) const {
  const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
  if (role != Qt::DisplayRole || !files || !index.isValid()) return QIdentityProxyModel::data(index, role);
  const QModelIndex source = mapToSource(index);
  const QLocale chinese(QLocale::Chinese, QLocale::China);
  switch (index.column()) {
    case kSize:
      // Folders keep whatever size text the source model gives them.
      if (files->isDir(source)) return QIdentityProxyModel::data(index, role);
      return chinese.formattedDataSize(files->size(source), 1, QLocale::DataSizeTraditionalFormat);
    case kType:
      if (files->isDir(source)) return QStringLiteral("文件夹");
      return QIdentityProxyModel::data(index, role);
    case kModified: return chinese.toString(files->lastModified(source), QStringLiteral("yyyy/MM/dd HH:mm"));
    default: return QIdentityProxyModel::data(index, role);
  }
}

}  // namespace uicore
