"""Small builders of the scene-file format shared by the interface-editing tools.

Ids hands out file-local ids counting up from just above `start`; comp builds one component;
component finds one on an object.
"""


class Ids:
    def __init__(self, start):
        self.next = start

    def __call__(self):
        self.next += 1
        return self.next


def comp(ids, type_, fields=None):
    c = {"type": type_, "id": ids()}
    if fields:
        c["fields"] = fields
    return c


def component(o, type_):
    """The first component of that type on object `o`, or None."""
    return next((c for c in o.get("components", []) if c["type"] == type_), None)
