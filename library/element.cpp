// element.cpp - The two chain helpers of a node.

#include "element.h"

element* element::last() {
  element* p = this;
  while (p->next != nullptr) p = p->next;
  return p;
}

element* element::next_element() { return next; }
