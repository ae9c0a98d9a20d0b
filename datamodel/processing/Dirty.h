#pragma once

// A changed flag: the writer of a value sets it, the reader clears it after
// taking the value.

namespace Orvel::Core
{

class IDirty
{
public:
    virtual bool IsDirty() const = 0;
    virtual void Clear() = 0;
    virtual void SetDirty() = 0;

    virtual ~IDirty() = default;
};

// Clear at construction.
class CDirty : public IDirty
{
public:
    bool IsDirty() const override { return m_dirty; }
    void Clear() override { m_dirty = false; }
    void SetDirty() override { m_dirty = true; }

private:
    bool m_dirty = false;
};

} // namespace Orvel::Core
