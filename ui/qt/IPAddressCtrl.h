#pragma once

#include <QFrame>

#include <array>
#include <cstdint>

class QLineEdit;

// An IPv4 address entry: four decimal fields of 0 to 255, the first the most significant
// byte. It trades the address as one 32-bit number in host order; a blank field reads as 0.
class CIPAddressCtrl : public QFrame
{
    Q_OBJECT

public:
    static constexpr int FIELD_COUNT = 4;

    explicit CIPAddressCtrl(QWidget* parent = nullptr);

    void SetAddress(std::uint32_t address);
    // Returns the number of fields that hold a number; blank fields count as 0 in `address`.
    int GetAddress(std::uint32_t& address) const;
    void ClearAddress();
    bool IsBlank() const;

    // Names the control and each of its fields for screen readers: the focus is always on a
    // field, so that is what they announce.
    void SetAccessibleName(const QString& name);

    // Field `index`, 0 (the most significant byte) to 3; nullptr for any other index.
    QLineEdit* Field(int index) const
    {
        return index >= 0 && index < FIELD_COUNT ? m_Fields[static_cast<std::size_t>(index)]
                                                 : nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int IndexOf(const QObject* field) const;
    void Normalise(int index);
    void MoveTo(int index, bool atEnd);
    void OnFieldEdited(int index);
    bool LeaveBackwards();

    std::array<QLineEdit*, FIELD_COUNT> m_Fields{};
};
