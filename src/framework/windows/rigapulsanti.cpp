#include "framework/windows/rigapulsanti.h"

#include <QHBoxLayout>
#include <QPushButton>

QHBoxLayout* rigaPulsanti(std::initializer_list<QPushButton*> pulsanti)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* button : pulsanti)
        row->addWidget(button);
    if (pulsanti.size() > 0)
        (*pulsanti.begin())->setDefault(true);
    return row;
}
