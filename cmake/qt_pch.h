// Precompiled header for every target that uses Qt Widgets: the Qt headers most of the project's
// files include, not the whole of QtCore, QtGui and QtWidgets. Every file still includes what it
// uses. Each file's compile loads the whole precompiled header, and loading costs time in
// proportion to its size: the three module headers made it over 300 MB, and loading it cost more
// than it saved.
#pragma once
#ifdef __cplusplus
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#endif
