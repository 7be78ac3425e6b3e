#pragma once

#include <initializer_list>

class QHBoxLayout;
class QPushButton;

// The row of buttons at the bottom right of a window, the first one the
// default button.
QHBoxLayout* rigaPulsanti(std::initializer_list<QPushButton*> pulsanti);
