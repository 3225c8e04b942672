// The file chooser's columns in Chinese whatever the session's language: a
// folder's type reads "文件夹" (Qt's own word for it has no translation),
// sizes and dates are written the Chinese way.
#pragma once

#include <QIdentityProxyModel>

namespace uicore {

// Set on a QFileDialog with setProxyModel; reads the dialog's file model.
class ChineseChooserColumns : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  enum Column { kName = 0, kSize = 1, kType = 2, kModified = 3 };

  QVariant data(const QModelIndex& index, int role) const override;
};

}  // namespace uicore
