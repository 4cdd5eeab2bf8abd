#pragma once
// Controls the layout dialogs share.
class QCheckBox;
class QDialog;
class QDoubleSpinBox;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QWidget;

// Millimetres with two decimals, from minimum up.
QDoubleSpinBox* MillimetreEdit(QWidget* parent, const char* name, double minimum);

// " Krawędzie " with "Górna", "Dolna", "Lewa", "Prawa" (chkTop ... chkRight).
QGroupBox* EdgeBoxes(QWidget* parent, QCheckBox*& top, QCheckBox*& bottom, QCheckBox*& left, QCheckBox*& right);

// OK (btnOK, default), "Anuluj" (btnCancel, rejects) and "Pomoc" (btnHelp),
// right-aligned. What OK and help run is the dialog's own.
QHBoxLayout* OkCancelHelpRow(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel, QPushButton*& help);
