#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>

namespace F2 {

template <typename Key, typename Value>
struct SplayTreeNode {
    Key key;
    Value value;
    SplayTreeNode* left = nullptr;
    SplayTreeNode* right = nullptr;
};

// Top-down splay tree with unique keys. Nodes come from the allocator and are never given
// back one by one (an arena frees them all at once).
template <typename Key, typename Value, typename Compare = std::less<Key>, typename Allocator = std::allocator<Key>>
class SplayTree {
public:
    using Node = SplayTreeNode<Key, Value>;
    using NodeAllocator = typename std::allocator_traits<Allocator>::template rebind_alloc<Node>;
    using StackAllocator = typename std::allocator_traits<Allocator>::template rebind_alloc<Node*>;

    explicit SplayTree(const Allocator& allocator = Allocator())
        : m_allocator(allocator), m_stack(StackAllocator(allocator))
    {
    }

    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    Node* root() const { return m_root; }

    // The new node, or null when the key is already present (the tree is then splayed at it).
    Node* insert(const Key& key, const Value& value)
    {
        Node* node = std::allocator_traits<NodeAllocator>::allocate(m_allocator, 1);
        new (node) Node{key, value, nullptr, nullptr};
        if (!m_root) {
            m_root = node;
            ++m_count;
            return node;
        }
        splay(key);
        if (!m_less(key, m_root->key) && !m_less(m_root->key, key))
            return nullptr;
        if (m_less(key, m_root->key)) {
            node->left = m_root->left;
            node->right = m_root;
            m_root->left = nullptr;
        } else {
            node->right = m_root->right;
            node->left = m_root;
            m_root->right = nullptr;
        }
        m_root = node;
        ++m_count;
        return node;
    }

    void remove(const Key& key)
    {
        if (m_count == 0 || !m_root)
            return;
        splay(key);
        if (m_less(key, m_root->key) || m_less(m_root->key, key))
            return;
        Node* right = m_root->right;
        if (m_root->left) {
            m_root = m_root->left;
            splay(key);
            // Keys refreshed in place can repeat, so the splayed node need not be the largest:
            // hang the right part below the true right-most node, losing nothing.
            Node* last = m_root;
            while (last->right)
                last = last->right;
            last->right = right;
        } else {
            m_root = right;
        }
        --m_count;
    }

    // Brings the node of key, or the last node met on its search path, to the root.
    void splay(const Key& key)
    {
        if (!m_root)
            return;
        Node header;
        header.left = header.right = nullptr;
        Node* leftMax = &header;
        Node* rightMin = &header;
        Node* t = m_root;
        for (;;) {
            if (m_less(key, t->key)) {
                if (!t->left)
                    break;
                if (m_less(key, t->left->key)) {
                    Node* y = t->left;
                    t->left = y->right;
                    y->right = t;
                    t = y;
                    if (!t->left)
                        break;
                }
                rightMin->left = t;
                rightMin = t;
                t = t->left;
            } else if (m_less(t->key, key)) {
                if (!t->right)
                    break;
                if (m_less(t->right->key, key)) {
                    Node* y = t->right;
                    t->right = y->left;
                    y->left = t;
                    t = y;
                    if (!t->right)
                        break;
                }
                leftMax->right = t;
                leftMax = t;
                t = t->right;
            } else {
                break;
            }
        }
        leftMax->right = t->left;
        rightMin->left = t->right;
        t->left = header.right;
        t->right = header.left;
        m_root = t;
    }

    // Calls f(node) for every node, depth first.
    template <typename F>
    void forEach(F&& f)
    {
        if (!m_root)
            return;
        m_stack.clear();
        m_stack.push_back(m_root);
        while (!m_stack.empty()) {
            Node* n = m_stack.back();
            m_stack.pop_back();
            f(n);
            if (n->left)
                m_stack.push_back(n->left);
            if (n->right)
                m_stack.push_back(n->right);
        }
    }

    // Forgets a subtree; its nodes stay with the allocator.
    void deleteSubtree(Node* node)
    {
        if (node == m_root) {
            m_root = nullptr;
            m_count = 0;
        }
    }

private:
    Node* m_root = nullptr;
    Compare m_less;
    NodeAllocator m_allocator;
    std::size_t m_count = 0;
    std::deque<Node*, StackAllocator> m_stack;
};

} // namespace F2
