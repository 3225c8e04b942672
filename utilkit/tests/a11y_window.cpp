// A Qt window for the accessibility test: a button, an edit with a value and
// a group box holding a check box, under the title given as argument.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("a11y"));
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new QPushButton(QStringLiteral("确定")));
  auto* edit = new QLineEdit(QStringLiteral("值123"));
  edit->setAccessibleName(QStringLiteral("账号"));
  layout->addWidget(edit);
  auto* group = new QGroupBox(QStringLiteral("选项"));
  auto* inner = new QVBoxLayout(group);
  inner->addWidget(new QCheckBox(QStringLiteral("记住密码")));
  layout->addWidget(group);
  window.setGeometry(200, 150, 300, 200);
  window.show();
  return app.exec();
}
