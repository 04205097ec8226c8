#include "app/Unit_Glavn.h"

int TForm_Glavn::FindInsertIndex1(double x) const
{
    return findInsertIndex(List_Grafiki_1, x);
}

int TForm_Glavn::FindInsertIndex2(double x) const
{
    return findInsertIndex(List_Grafiki_2, x);
}

void TForm_Glavn::RedrawGrafik1()
{
    Chart1->series1()->setPoints(List_Grafiki_1);
    Chart1->refresh();
}

void TForm_Glavn::RedrawGrafik2()
{
    Chart1->series2()->setPoints(List_Grafiki_2);
    Chart1->refresh();
}

void TForm_Glavn::connectPointHandlers() {}
