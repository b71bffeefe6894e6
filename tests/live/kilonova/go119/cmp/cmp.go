// Package cmp: the part of Go 1.22's cmp that the grader's files use, so that
// they build with Debian's Go 1.19.
package cmp

func Or[T comparable](vals ...T) T {
	var zero T
	for _, v := range vals {
		if v != zero {
			return v
		}
	}
	return zero
}
