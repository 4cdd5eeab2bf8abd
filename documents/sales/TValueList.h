#pragma once
// The named values of a document that calculated layout objects print. A
// value's position in the list is stored in layouts, so the order of
// registration is part of the stored format.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TValue;

// Puts the value's current text into Value.
using TValueGetter = std::function<void(TValue& sender, QString& value)>;

class TValue
{
public:
    TValue(const QString& name, TValueGetter getter) : Name(name), Getter(std::move(getter)) {}
    QString Name;
    TValueGetter Getter;
};

class TValueList
{
public:
    TValueList() = default;
    ~TValueList();
    TValueList(const TValueList&) = delete;
    TValueList& operator=(const TValueList&) = delete;

    void Add(const QString& name, TValueGetter getter);
    // Empty text at or beyond Count (a negative index is a caller's error).
    QString GetName(int index) const;
    // Empty text at or beyond Count or for a value without a getter.
    QString GetValue(int index) const;
    int Count() const { return static_cast<int>(m_values.size()); }

private:
    std::vector<std::unique_ptr<TValue>> m_values;
};
