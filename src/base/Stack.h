#pragma once
// A small last-in, first-out stack kept as a singly linked list of cells.
// The expression evaluator holds its pending operations on one.
#include <cstdint>
#include <memory>

template <typename T> class TStack {
public:
    TStack() = default;
    TStack(const TStack&) = delete;
    TStack& operator=(const TStack&) = delete;
    ~TStack() { Clear(); }

    int32_t Count() const { return m_count; }

    // Frees every cell.
    void Clear() {
        if (m_top)
            FreeCells();
        m_count = 0;
    }

    void Push(const T& value) {
        auto cell = std::make_unique<Cell>();
        cell->Value = value;
        cell->Next = std::move(m_top);
        m_top = std::move(cell);
        ++m_count;
    }

    // Takes the top value off; on an empty stack nothing changes and false
    // is returned.
    bool Pop(T& value) {
        if (!m_top)
            return false;
        value = m_top->Value;
        m_top = std::move(m_top->Next);
        --m_count;
        return true;
    }

    // The value at that depth (0 = top); a depth outside the stack gives T().
    T Peek(int32_t depth) const {
        if (depth < 0 || depth >= m_count)
            return T();
        const Cell* cell = m_top.get();
        while (depth-- > 0)
            cell = cell->Next.get();
        return cell->Value;
    }
    T Top() const { return Peek(0); }

private:
    // Out of line: clearing an empty stack, as the evaluator does before each
    // run, costs one test.
    [[gnu::noinline]] void FreeCells() {
        // One cell at a time: a deep stack must not recurse through the
        // cells' destructors.
        while (m_top)
            m_top = std::move(m_top->Next);
    }

    struct Cell {
        std::unique_ptr<Cell> Next; // towards the bottom
        T Value{};
    };
    std::unique_ptr<Cell> m_top;
    int32_t m_count = 0;
};

// The plain stack of 32-bit values.
extern template class TStack<int32_t>;
