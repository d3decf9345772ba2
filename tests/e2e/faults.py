"""Faults a user's machine can hold: what the user sees, and that nothing is lost on disk."""

FAULTS = []
